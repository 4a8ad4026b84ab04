// A downloaded game is untrusted input, and nothing the player keeps may be lost: planted links
// at scratch and savegame names, game names that lead out of the current folder, a save killed
// at each of its steps, full disks, FIFOs in game files' places, Break at "Press any key...",
// and a transcript whose reader goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

// The keys that play the game "cave" through the commands and QUIT.
std::string keys(const std::vector<std::string>& commands) {
  return keys_playing("cave", commands);
}

// The cave game in a run folder, and a folder beside it standing for the rest of the user's
// files, which no game may reach.
class UntrustedGame : public ::testing::Test {
 protected:
  UntrustedGame() {
    dir.copy_fixture("save_cave");
    write_file(outside / "script.sh", "#!/bin/sh\necho original\n");
    write_file(outside / "secret.txt", "\r\nPASSWORD hunter2\r\n");
  }
  fs::path saves() const { return dir / "cave" / "saves"; }
  TempDir dir, outside;
};

TEST_F(UntrustedGame, LinksAtScratchAndSavegameNamesAreNeverWrittenThroughOrRead) {
  const auto before = file_tree(outside.path());
  // Links where a save would write its scratch files and marker, and the working files' scratch.
  for (const char* name : {"MINE.inv.tmp", "MINE.tim.tmp", "MINE.sav.tmp", "MINE.commit.tmp"}) {
    fs::create_symlink(outside / "script.sh", saves() / name);
  }
  fs::create_symlink(outside / "script.sh", dir / "tmpinv");
  fs::create_symlink(outside / "script.sh", dir / "tmptim");
  // A savegame whose files are links to a secret.
  for (const char* name : {"LEAK.inv", "LEAK.tim"}) {
    fs::create_symlink(outside / "secret.txt", saves() / name);
  }
  write_file(saves() / "LEAK.sav", " 1 \r\ncave\r\n 1 \r\n");
  RunResult run = run_kovarn(
      dir.path(), keys({"take lamp", "drop lamp", "save mine", "load leak", "inv", "save leak"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(file_tree(outside.path()), before);
  EXPECT_FALSE(contains(run.transcript, "hunter2")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "> load leak\nSavegame LEAK not found.\n"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "> save leak\nSavegame LEAK could not be saved"))
      << run.transcript;
  // The save went to files of its own.
  EXPECT_EQ(read_file(saves() / "MINE.inv"), "\r\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(saves() / "MINE.sav")));

  // The editor: links at tmpgfx and at the scratch name beside a drawing it saves.
  fs::create_directory(dir / "gfx");
  fs::create_symlink(outside / "script.sh", dir / "gfx" / "tmpgfx.new");
  fs::create_symlink(outside / "script.sh", dir / "tmpgfx");
  RunResult editor = run_kovarn(dir.path(), "TdTUgfx/pic\rMy\r", {"--editor"});
  EXPECT_EQ(editor.status, 0) << editor.errors;
  EXPECT_EQ(read_file(dir / "gfx" / "pic.gfx"), "300 120 301 120 015\r\n");
  EXPECT_EQ(file_tree(outside.path()), before);
}

TEST_F(UntrustedGame, GameNamesThatLeadOutOfTheFolderNameNoGame) {
  // A game "og" beside the run folder, which "../og" would reach.
  fs::copy(dir / "cave", dir.path().parent_path() / ("og-" + dir.path().filename().string()),
           fs::copy_options::recursive);
  const std::string beside = "../og-" + dir.path().filename().string();
  for (const std::string& name : {beside, (dir / "cave").string(), std::string("cave/.."),
                                  std::string(".."), std::string("a\\b")}) {
    RunResult run = run_kovarn(dir.path(), name + "\rx");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_TRUE(run.transcript.ends_with("Game " + name + " not found.\n")) << run.transcript;
    EXPECT_FALSE(contains(run.transcript, "Game recognized")) << name;
  }
  fs::remove_all(dir.path().parent_path() / ("og-" + dir.path().filename().string()));
}

// Kills a save at each of its steps (before each rename, removal and flush in the saves
// folder): a LOAD afterwards finds the whole old savegame or the whole new one.
TEST_F(UntrustedGame, ASaveKilledAtAnyStepLeavesTheOldOrTheNewSavegameWhole) {
  RunResult first = run_kovarn(dir.path(), keys({"SAVE MINE"}));
  ASSERT_EQ(first.status, 0) << first.errors;
  const auto old_files = file_tree(saves());
  RunResult whole = run_kovarn(dir.path(), keys({"take lamp", "win points", "SAVE MINE"}));
  ASSERT_EQ(whole.status, 0);
  const auto new_files = file_tree(saves());
  ASSERT_NE(old_files, new_files);

  setenv("LD_PRELOAD", KOVARN_STOP_AFTER_CALLS_PATH, 1);
  setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
  int stops = 0, olds = 0, news = 0;
  for (int step = 1; step < 40; ++step) {
    SCOPED_TRACE(step);
    fs::remove_all(saves());
    fs::create_directory(saves());
    for (const auto& [name, content] : old_files) write_file(saves() / name, content);
    setenv("STOP_AFTER_CALLS", std::to_string(step).c_str(), 1);
    RunResult killed = run_kovarn(dir.path(), keys({"take lamp", "win points", "SAVE MINE"}));
    unsetenv("STOP_AFTER_CALLS");
    if (killed.status != 137) break;  // the save ran to its end before this step
    ++stops;
    RunResult loaded = run_kovarn(dir.path(), keys({"load mine", "inv"}));
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    // Scratch files of a save that never committed are left for the next SAVE to replace.
    auto files = file_tree(saves());
    std::erase_if(files, [](const auto& entry) { return entry.first.ends_with(".tmp"); });
    const bool is_old = files == old_files, is_new = files == new_files;
    EXPECT_TRUE(is_old || is_new) << ::testing::PrintToString(files);
    olds += is_old;
    news += is_new;
    EXPECT_TRUE(contains(loaded.transcript, is_new ? "| 7/100 " : "| 0/100 "));
    EXPECT_TRUE(contains(loaded.transcript,
                         is_new ? "You are carrying: lamp." : "You are carrying: Nothing."));
  }
  unsetenv("LD_PRELOAD");
  unsetenv("ASAN_OPTIONS");
  // Every step of a save was tried (scratch files, marker, renames, flushes), on both sides of
  // the commit.
  EXPECT_GE(stops, 6);
  EXPECT_GE(olds, 1);
  EXPECT_GE(news, 1);
}

TEST_F(UntrustedGame, AFullDiskIsSaidAndLeavesEveryFileWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> commands;
    std::string said;
  };
  const Case cases[] = {
      {"ITEM", {"take lamp"}, "The working file inv could not be written: File too large.\n"},
      {"TIMER", {"light fuse"}, "The working file tim could not be written: File too large.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run;
    {
      FileSizeLimit limit(2);  // room for the empty inventory and timers of a new game only
      run = run_kovarn(dir.path(), keys(c.commands));
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.transcript.ends_with("> " + c.commands.back() + "\n" + c.said))
        << run.transcript;
    EXPECT_FALSE(contains(run.transcript, "You take the lamp.")) << run.transcript;
    EXPECT_EQ(read_file(dir / "inv"), "\r\n");
    EXPECT_EQ(read_file(dir / "tim"), "");
    EXPECT_FALSE(fs::exists(dir / "tmpinv") || fs::exists(dir / "tmptim"));
  }
}

// A FIFO (which would block the open) or a link to a device (which would never end) in a game
// file's place counts as a file that is not there; every run ends within its time limit.
TEST(UntrustedGameFiles, FifosAndDevicesInGameFilesPlacesAreFilesThatAreNotThere) {
  struct Case {
    const char* file;
    bool fifo;  // else a link to /dev/zero
    std::string keys;
    int status;
    std::string end;
  };
  const Case cases[] = {
      {"cave/rooms/hall.rm", true, keys({"east"}), 1, "Room hall not found.\n"},
      {"cave/rooms/hall.rm", false, keys({"east"}), 1, "Room hall not found.\n"},
      {"cave/gfx/cave.gfx", true, keys({}), 1, "Graphic ./cave/gfx/cave not found.\n"},
      {"cave/int.vor", true, "cave\r", 1, "Game cave not found.\n"},
      {"welcome2.gfx", false, "", 1, "Graphic welcome2 not found.\n"},
      {"cave/act.vor", true, keys({"dance"}), 0, "I don`t know what `DANCE` means.\n\n> quit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.copy_fixture("save_cave");
    fs::remove(dir / c.file);
    if (c.fifo) {
      ASSERT_EQ(mkfifo((dir / c.file).c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", dir / c.file);
    }
    RunResult run = run_kovarn(dir.path(), c.keys, {}, 20);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(run.transcript.ends_with(c.end)) << run.transcript;
  }
}

TEST_F(UntrustedGame, BreakEndsEveryWaitForAKey) {
  // At the loading message, and in a room that passes on to itself forever.
  write_file(dir / "cave" / "rooms" / "loop.rm",
             "[KOVARN ROOM]\r\nLoop\r\n&DESC\r\nAgain.\r\n%P loop\r\n%H\r\n");
  write_file(dir / "cave" / "rooms" / "cave.rm",
             read_file(dir / "cave" / "rooms" / "cave.rm") + "@LOOP\r\nGOTO loop\r\nEND\r\n");
  RunResult at_loading = run_kovarn(dir.path(), "cave\r\x03");
  EXPECT_EQ(at_loading.status, 130);
  EXPECT_TRUE(at_loading.transcript.ends_with("Press any key...\n*Break*\n"));
  RunResult trapped = run_kovarn(dir.path(), "cave\rxloop\rkkkk\x03");
  EXPECT_EQ(trapped.status, 130);
  EXPECT_TRUE(trapped.transcript.ends_with("Again.\nPress any key...\n*Break*\n"))
      << trapped.transcript;
}

// kovarn-run with its transcript going into a pipe whose reader has already gone, and SIGPIPE
// as it is by default: the keys still count (the SAVE among them) and the dump is written.
TEST_F(UntrustedGame, AClosedTranscriptPipeStopsOnlyTheTranscript) {
  std::string input = "cave\rx";
  for (int i = 0; i < 2000; ++i) input += "look\r";  // far more than a pipe holds
  input += "save mine\rquit\r";
  write_file(dir / "keys", input);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);  // the reader is gone before anything is written
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    const int in = open("keys", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    execl(KOVARN_RUN_PATH, KOVARN_RUN_PATH, "--screen", "screen.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(saves() / "MINE.sav"), " 0 \r\ncave\r\n 1 \r\n");
  EXPECT_TRUE(fs::exists(dir / "screen.txt"));
}

}  // namespace
}  // namespace kovarn::testing
