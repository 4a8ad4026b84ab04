// What SAVE, LOAD and the working files do on disk, watched through kovarn-run: every scratch
// file flushed before its rename, a failed flush leaving the old savegame and no marker, a save
// killed after its commit and a SAVE failing for lack of space then LOAD finding one savegame
// whole, links planted at a savegame's record or at `inv` during play never followed, and
// act.vor replaced between two commands answering with its new blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_checks.h"
#include "support/running_kovarn.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

// The keys that play the game "cave" through the commands and QUIT.
std::string keys(const std::vector<std::string>& commands) {
  return keys_playing("cave", commands);
}

// Sets environment variables for the programs started while it lives.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      setenv(name, value.c_str(), 1);
      names_.push_back(name);
    }
  }
  ~Environment() {
    for (const char* name : names_) unsetenv(name);
  }

 private:
  std::vector<const char*> names_;
};

class SavegameDurability : public ::testing::Test {
 protected:
  SavegameDurability() {
    dir.copy_fixture("save_cave");
    write_file(outside / "record", " 50 \r\nhall\r\n 9 \r\n");
    write_file(outside / "target", "kept\r\n");
  }
  fs::path saves() const { return dir / "cave" / "saves"; }
  // The savegame MINE as a first SAVE leaves it, and as a second one (after play) replaces it.
  void make_old_and_new(std::map<std::string, std::string>& old_files,
                        std::map<std::string, std::string>& new_files) const {
    ASSERT_EQ(run_kovarn(dir.path(), keys({"SAVE MINE"})).status, 0);
    old_files = file_tree(saves());
    ASSERT_EQ(run_kovarn(dir.path(), keys({"take lamp", "win points", "SAVE MINE"})).status, 0);
    new_files = file_tree(saves());
    ASSERT_NE(old_files, new_files);
    restore(old_files);
  }
  void restore(const std::map<std::string, std::string>& files) const {
    fs::remove_all(saves());
    fs::create_directory(saves());
    for (const auto& [name, content] : files) write_file(saves() / name, content);
  }
  TempDir dir, outside;
};

// The calls the log wrapper saw, one line each.
std::vector<std::string> logged_calls(const fs::path& log) {
  std::vector<std::string> calls;
  std::istringstream lines(fs::exists(log) ? read_file(log) : "");
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  return calls;
}

TEST_F(SavegameDurability, EveryScratchFileIsFlushedBeforeItsRenameAndTheFolderAfter) {
  ASSERT_EQ(run_kovarn(dir.path(), keys({"SAVE MINE"})).status, 0);
  const fs::path log = outside / "calls";
  RunResult run;
  {
    const Environment env{{"LD_PRELOAD", KOVARN_FILE_CALLS_LOG_PATH},
                          {"FILE_CALLS_LOG", log.string()},
                          {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    run = run_kovarn(dir.path(), keys({"take lamp", "SAVE MINE"}));
  }
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> calls = logged_calls(log);
  // Where the first call of that kind on paths ending in those names is (-1: none).
  auto position = [&](const std::string& kind, const std::string& name,
                      const std::string& to = "") {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const std::string& call = calls[i];
      if (!call.starts_with(kind + " ")) continue;
      const std::string paths = call.substr(kind.size() + 1);
      const std::size_t gap = to.empty() ? paths.size() : paths.find(' ');
      if (gap == std::string::npos) continue;
      if (paths.substr(0, gap).ends_with("/" + name) &&
          (to.empty() || paths.substr(gap + 1).ends_with("/" + to))) {
        return static_cast<long>(i);
      }
    }
    return -1L;
  };
  const long commit = position("rename", "MINE.commit.tmp", "MINE.commit");
  ASSERT_GE(commit, 0) << ::testing::PrintToString(calls);
  for (const std::string file : {"MINE.inv", "MINE.tim", "MINE.sav"}) {
    SCOPED_TRACE(file);
    const long flushed = position("fsync", file + ".tmp");
    ASSERT_GE(flushed, 0);
    EXPECT_LT(flushed, commit);  // all three flushed before the commit, so before any rename
    EXPECT_GT(position("rename", file + ".tmp", file), commit);
  }
  // The marker is flushed before its rename; the folder after it, before the files' renames,
  // and again after them, before the marker goes.
  EXPECT_GE(position("fsync", "MINE.commit.tmp"), 0);
  EXPECT_LT(position("fsync", "MINE.commit.tmp"), commit);
  std::vector<long> folder_flushes;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].starts_with("fsync ") && calls[i].ends_with("/saves")) {
      folder_flushes.push_back(static_cast<long>(i));
    }
  }
  ASSERT_EQ(folder_flushes.size(), 2u) << ::testing::PrintToString(calls);
  EXPECT_GT(folder_flushes[0], commit);
  EXPECT_LT(folder_flushes[0], position("rename", "MINE.inv.tmp", "MINE.inv"));
  EXPECT_GT(folder_flushes[1], position("rename", "MINE.sav.tmp", "MINE.sav"));
  EXPECT_GT(position("unlink", "MINE.commit"), folder_flushes[1]);
}

TEST_F(SavegameDurability, AFailedFlushLeavesTheOldSavegameWholeAndNoMarker) {
  std::map<std::string, std::string> old_files, new_files;
  make_old_and_new(old_files, new_files);
  struct Case {
    const char* flushed;  // the end of the path whose fsync fails
    int error;
    bool saved;
    std::string said;
  };
  const Case cases[] = {
      {".inv.tmp", 5, false, "Savegame MINE could not be saved: Input/output error.\n"},
      {".tim.tmp", 5, false, "Savegame MINE could not be saved: Input/output error.\n"},
      {".sav.tmp", 28, false, "Savegame MINE could not be saved: No space left on device.\n"},
      {".commit.tmp", 5, false, "Savegame MINE could not be saved: Input/output error.\n"},
      {"/saves", 5, false, "Savegame MINE could not be saved: Input/output error.\n"},
      // A file system that cannot flush a folder at all: the save counts as done.
      {"/saves", 22, true, ""},
      {"/saves", 95, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flushed) + " " + std::to_string(c.error));
    restore(old_files);
    RunResult run;
    {
      const Environment env{{"LD_PRELOAD", KOVARN_FILE_CALLS_LOG_PATH},
                            {"FAIL_FSYNC_OF", c.flushed},
                            {"FAIL_FSYNC_ERRNO", std::to_string(c.error)},
                            {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
      run = run_kovarn(dir.path(), keys({"take lamp", "win points", "SAVE MINE"}));
    }
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.transcript, "> SAVE MINE\n" + c.said + "\n> quit")) << run.transcript;
    EXPECT_EQ(file_tree(saves()), c.saved ? new_files : old_files);
  }
}

// A rename refused after the commit: SAVE says the savegame is saved but not in place, and the
// next LOAD finds the new savegame, putting it in place first.
TEST_F(SavegameDurability, ARenameRefusedAfterTheCommitIsSaidAsTheNextLoadFindsIt) {
  std::map<std::string, std::string> old_files, new_files;
  make_old_and_new(old_files, new_files);
  RunResult saved;
  {
    const Environment env{{"LD_PRELOAD", KOVARN_FILE_CALLS_LOG_PATH},
                          {"FAIL_RENAME_TO", "/MINE.tim"},
                          {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    saved = run_kovarn(dir.path(), keys({"take lamp", "win points", "SAVE MINE"}));
  }
  EXPECT_TRUE(contains(saved.transcript,
                       "> SAVE MINE\nSavegame MINE was saved but could not be put in place yet: "
                       "Input/output error.\n"))
      << saved.transcript;
  EXPECT_TRUE(fs::exists(saves() / "MINE.commit"));
  const RunResult loaded = run_kovarn(dir.path(), keys({"load mine", "inv"}));
  EXPECT_TRUE(contains(loaded.transcript, "| 7/100 ")) << loaded.transcript;
  EXPECT_TRUE(contains(loaded.transcript, "You are carrying: lamp.")) << loaded.transcript;
  EXPECT_EQ(file_tree(saves()), new_files);
}

// Kills a save at each of its steps, then runs a SAVE that fails for lack of space, then LOAD:
// the failing SAVE first finishes a committed one, and LOAD finds one savegame whole.
TEST_F(SavegameDurability, AKilledSaveThenASaveWithoutSpaceThenLoadFindsOneSavegameWhole) {
  std::map<std::string, std::string> old_files, new_files;
  make_old_and_new(old_files, new_files);
  int stops = 0, olds = 0, news = 0;
  for (int step = 1; step < 40; ++step) {
    SCOPED_TRACE(step);
    restore(old_files);
    RunResult killed;
    {
      const Environment env{{"LD_PRELOAD", KOVARN_STOP_AFTER_CALLS_PATH},
                            {"STOP_AFTER_CALLS", std::to_string(step)},
                            {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
      killed = run_kovarn(dir.path(), keys({"take lamp", "win points", "SAVE MINE"}));
    }
    if (killed.status != 137) break;  // the save ran to its end before this step
    ++stops;
    RunResult full;
    {
      FileSizeLimit limit(2);  // room for a new game's working files, none for a savegame
      full = run_kovarn(dir.path(), keys({"lose points", "SAVE MINE"}));
    }
    EXPECT_EQ(full.status, 0) << full.errors;
    EXPECT_TRUE(contains(full.transcript, "Savegame MINE could not be saved: File too large."))
        << full.transcript;
    auto files = file_tree(saves());
    EXPECT_EQ(files.count("MINE.commit"), 0u);
    std::erase_if(files, [](const auto& entry) { return entry.first.ends_with(".tmp"); });
    const bool is_old = files == old_files, is_new = files == new_files;
    EXPECT_TRUE(is_old || is_new) << ::testing::PrintToString(files);
    olds += is_old;
    news += is_new;
    const RunResult loaded = run_kovarn(dir.path(), keys({"load mine", "inv"}));
    EXPECT_TRUE(contains(loaded.transcript, is_new ? "| 7/100 " : "| 0/100 "));
    EXPECT_TRUE(contains(loaded.transcript,
                         is_new ? "You are carrying: lamp." : "You are carrying: Nothing."));
  }
  EXPECT_GE(stops, 6);
  EXPECT_GE(olds, 1);
  EXPECT_GE(news, 1);
}

TEST_F(SavegameDurability, ALinkAtTheRecordAloneIsASavegameNotFound) {
  write_file(saves() / "MINE.inv", "\r\nrope\r\n");
  write_file(saves() / "MINE.tim", "");
  fs::create_symlink(outside / "record", saves() / "MINE.sav");
  const RunResult run = run_kovarn(dir.path(), keys({"load mine", "inv"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "> load mine\nSavegame MINE not found.\n"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "You are carrying: Nothing.")) << run.transcript;
  EXPECT_FALSE(contains(run.transcript, "| 50/100 ")) << run.transcript;
  EXPECT_EQ(read_file(outside / "record"), " 50 \r\nhall\r\n 9 \r\n");
}

TEST_F(SavegameDurability, ASavesFolderLinkedOutOfTheGameFolderIsNeverUsed) {
  fs::create_directory(outside / "saves");
  write_file(outside / "saves" / "MINE.inv", "\r\nrope\r\n");
  write_file(outside / "saves" / "MINE.tim", "");
  write_file(outside / "saves" / "MINE.sav", " 50 \r\nhall\r\n 9 \r\n");
  const auto before = file_tree(outside.path());
  fs::remove_all(saves());
  fs::create_symlink(outside / "saves", saves());
  const RunResult run = run_kovarn(dir.path(), keys({"load mine", "save new"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, "> load mine\nSavegame MINE not found.\n"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript,
                       "> save new\nSavegame NEW could not be saved: the saves folder is a link "
                       "to a place outside the game folder.\n"))
      << run.transcript;
  EXPECT_EQ(file_tree(outside.path()), before);
}

TEST_F(SavegameDurability, ALinkPlantedAtTheInventoryDuringPlayIsNeverWrittenThrough) {
  struct Case {
    const char* command;
    std::string end;  // what the transcript ends with
  };
  const Case cases[] = {
      // ITEM appends: never through the link, so the write fails and play ends.
      {"take gem",
       "> take gem\nThe working file inv could not be written: Too many levels of symbolic "
       "links.\n"},
      // RMITEM replaces the file whole: the link itself is replaced, its target left alone.
      {"drop lamp", "> drop lamp\nYou drop the lamp.\n\n> quit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir play;
    play.copy_fixture("save_cave");
    RunningKovarn kovarn(play.path());
    kovarn.type("cave\rxtake lamp\r");
    ASSERT_TRUE(kovarn.wait_for("You take the lamp.")) << kovarn.transcript();
    fs::remove(play / "inv");
    fs::create_symlink(outside / "target", play / "inv");
    kovarn.type(c.command + std::string("\rquit\r"));
    kovarn.finish();
    EXPECT_TRUE(kovarn.transcript().ends_with(c.end)) << kovarn.transcript();
    EXPECT_EQ(read_file(outside / "target"), "kept\r\n");
  }
}

TEST_F(SavegameDurability, AnActionFileReplacedBetweenTwoCommandsAnswersWithItsNewBlocks) {
  const std::string dance = "@DANCE\r\nSAY You dance\r\nEND\r\n";
  const std::string sing = "@SINGS\r\nSAY You sing.\r\nEND\r\n";  // as long as dance's block
  ASSERT_EQ(dance.size(), sing.size());
  struct Case {
    const char* how;
    bool renamed;  // else rewritten in place, keeping its size
  };
  for (const Case c : {Case{"renamed over", true}, Case{"rewritten in place", false}}) {
    SCOPED_TRACE(c.how);
    TempDir play;
    play.copy_fixture("save_cave");
    const fs::path act = play / "cave" / "act.vor";
    write_file(act, sing);
    RunningKovarn kovarn(play.path());
    kovarn.type("cave\rxsings\r");
    ASSERT_TRUE(kovarn.wait_for("You sing.")) << kovarn.transcript();
    kovarn.type("dance\r");
    ASSERT_TRUE(kovarn.wait_for("I don`t know what `DANCE` means.")) << kovarn.transcript();
    if (c.renamed) {
      write_file(play / "act.new", dance);
      fs::rename(play / "act.new", act);
    } else {
      // File times advance in clock ticks: a rewrite one tick later has a new time.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      write_file(act, dance);
    }
    kovarn.type("dance\rsings\rquit\r");
    EXPECT_EQ(kovarn.finish(), 0);
    EXPECT_TRUE(kovarn.transcript().ends_with(
        "> dance\nYou dance\n\n> sings\nI don`t know what `SINGS` means.\n\n> quit\n"))
        << kovarn.transcript();
  }
}

}  // namespace
}  // namespace kovarn::testing
