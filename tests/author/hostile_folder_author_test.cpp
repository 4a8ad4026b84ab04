// kovarn-author against a hostile game folder, on the surfaces that read walkthroughs, write
// mends and print what the game holds: walkthroughs that are links out of the game, FIFOs or a
// linked tests/ folder are refused by name and never written through; two runs at once in one
// folder never fail each other; a private file's mend never passes through a file others may
// read; no byte of a file name or of the game's text reaches the terminal raw. Each case says
// what is printed, the exit status, and that nothing outside the game was read or written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/game_folder.h"
#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::contains;
using kovarn::testing::file_tree;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::run_program;
using kovarn::testing::RunResult;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// A FIFO opened by mistake would block for ever; every run here ends well within this.
constexpr int bounded_seconds = 60;

const std::string secret = "root:x:0:0:secret line\n";
const std::string walkthrough_file = "cove/tests/cove_win.txt";

// The fixture game in dir/cove, and dir/outside: a folder of the author's other files.
void game_and_outside(const TempDir& dir) {
  dir.copy_fixture("author_cove");
  fs::create_directory(dir / "outside");
  write_file(dir / "outside/secret.txt", secret);
}

// The walkthrough with one "=" line the game no longer answers, for --bless to mend.
std::string stale_walkthrough(const TempDir& dir) {
  std::string text = read_file(dir / walkthrough_file);
  const std::string line = "= You dig out the lamp.";
  text.replace(text.find(line), line.size(), "= You dig out the old lamp.");
  return text;
}

// Runs a bash script in dir with kovarn-author as $0.
RunResult run_script(const fs::path& dir, const std::string& script) {
  return run_program("/bin/bash", dir, {}, {"-c", script, KOVARN_AUTHOR_PATH}, bounded_seconds);
}

struct HostileWalkthrough {
  const char* name;
  std::function<void(const TempDir&)> plant;
  const char* shown;  // the walkthrough as test names it
  std::string says;
};

// Links out of the game (to a file of the author's, to /proc), a FIFO and a tests/ folder that
// is a link elsewhere: test names each as the folder rule refuses it, ends with status 1, and
// neither test nor test --bless reads or writes anything outside the game.
TEST(HostileWalkthroughs, AreRefusedByNameAndNeverReadNorWrittenThrough) {
  const HostileWalkthrough cases[] = {
      {"link_to_a_file_outside",
       [](const TempDir& d) {
         fs::create_symlink("../../outside/secret.txt", d / "cove/tests/w.txt");
       },
       "cove/tests/w.txt", "not read: " + describe(EntryFault::link_outside)},
      {"absolute_link_to_proc",
       [](const TempDir& d) { fs::create_symlink("/proc/self/environ", d / "cove/tests/w.txt"); },
       "cove/tests/w.txt", "not read: " + describe(EntryFault::link_outside)},
      {"fifo",
       [](const TempDir& d) { ASSERT_EQ(mkfifo((d / "cove/tests/w.txt").c_str(), 0644), 0); },
       "cove/tests/w.txt", "not read: " + describe(EntryFault::special_file)},
      {"tests_folder_linked_elsewhere",
       [](const TempDir& d) {
         write_file(d / "outside/cove_win.txt", stale_walkthrough(d));
         fs::remove_all(d / "cove/tests");
         fs::create_directory_symlink("../outside", d / "cove/tests");
       },
       "cove/tests/cove_win.txt", "not read: " + describe(EntryFault::link_outside)},
  };
  for (const HostileWalkthrough& each : cases) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    game_and_outside(dir);
    each.plant(dir);
    const std::map<std::string, std::string> outside_before = file_tree(dir / "outside");
    auto kinds = [&] {
      return std::vector<fs::file_type>{fs::symlink_status(dir / "cove/tests").type(),
                                        fs::symlink_status(dir / each.shown).type()};
    };
    const std::vector<fs::file_type> kinds_before = kinds();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"test", "cove"}, {"test", "--bless", "cove"}}) {
      SCOPED_TRACE(args.back());
      const RunResult run = run_author(dir.path(), args, {}, bounded_seconds);
      EXPECT_EQ(run.status, 1) << run.transcript;
      EXPECT_TRUE(contains(run.transcript, std::string(each.shown) + ": " + each.says + "\n"))
          << run.transcript;
      EXPECT_FALSE(contains(run.transcript, "not a walkthrough line")) << run.transcript;
      EXPECT_FALSE(contains(run.transcript, "secret line"));
      EXPECT_FALSE(contains(run.transcript, "blessed"));
      EXPECT_EQ(file_tree(dir / "outside"), outside_before);
      EXPECT_EQ(kinds(), kinds_before);  // no link replaced by a file
    }
  }
}

// A walkthrough reached through a link inside the game is read and replayed, but --bless never
// writes through the link nor replaces it: it says so and fails, the file it leads to unchanged.
TEST(HostileWalkthroughs, BlessNeverWritesThroughALinkInsideTheGame) {
  TempDir dir;
  game_and_outside(dir);
  const std::string stale = stale_walkthrough(dir);
  fs::create_directory(dir / "cove/notes");
  write_file(dir / "cove/notes/walk.txt", stale);
  fs::remove(dir / walkthrough_file);
  fs::create_symlink("../notes/walk.txt", dir / walkthrough_file);
  const RunResult run = run_author(dir.path(), {"test", "--bless", "cove"}, {}, bounded_seconds);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.transcript, walkthrough_file + ":0: cannot be written: "))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "never writes through a link")) << run.transcript;
  EXPECT_TRUE(fs::is_symlink(dir / walkthrough_file));
  EXPECT_EQ(read_file(dir / "cove/notes/walk.txt"), stale);
}

struct TwoAtOnce {
  const char* name;
  std::function<void(const TempDir&)> prepare;  // before each round
  const char* command;
  const char* file;     // the file both runs replace
  const char* failure;  // what a spurious failure would say
};

// Two test --bless, or two check --fix, started at once in one game folder, round after round:
// both end well (status 0), neither says it could not write, the file is mended and no scratch
// file is left behind.
TEST(HostileTwoRuns, InOneFolderAtOnceNeverFailEachOther) {
  const TwoAtOnce cases[] = {
      {"test --bless",
       [](const TempDir& d) {
         const std::string stale = stale_walkthrough(d);
         write_file(d / walkthrough_file, stale);
       },
       "test --bless cove", walkthrough_file.c_str(), "cannot be written"},
      {"check --fix",
       [](const TempDir& d) {
         write_file(d / "cove/rooms/lf.rm", "[KOVARN ROOM]\nLF\n&DESC\n%H\n");
       },
       "check --fix --no-explore cove", "cove/rooms/lf.rm", "cannot be replaced"},
  };
  constexpr int rounds = 6;
  for (const TwoAtOnce& each : cases) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    game_and_outside(dir);
    std::string script = "for round in $(seq " + std::to_string(rounds) + "); do\n";
    each.prepare(dir);
    const std::string prepared = read_file(dir / each.file);
    write_file(dir / "outside/prepared", prepared);
    script += "  cp outside/prepared " + std::string(each.file) + "\n";
    script += "  \"$0\" " + std::string(each.command) + " >outside/one 2>&1 & first=$!\n";
    script += "  \"$0\" " + std::string(each.command) + " >outside/two 2>&1; second=$?\n";
    script += "  wait $first; echo \"round $round: $? $second\"; cat outside/one outside/two\n";
    script += "done\n";
    const RunResult run = run_script(dir.path(), script);
    EXPECT_EQ(run.status, 0) << run.errors;
    for (int round = 1; round <= rounds; ++round) {
      EXPECT_TRUE(contains(run.transcript, "round " + std::to_string(round) + ": 0 0\n"))
          << run.transcript;
    }
    EXPECT_FALSE(contains(run.transcript, each.failure)) << run.transcript;
    EXPECT_NE(read_file(dir / each.file), prepared);  // mended
    for (const auto& [path, content] : file_tree(dir / "cove")) {
      EXPECT_FALSE(contains(path, ".part") || contains(path, ".fixing")) << path;
    }
  }
}

// A private walkthrough blessed and a private room mended: the scratch file that holds the new
// content is flushed with the file's own mode already (the preloaded wrapper logs each flush
// with the mode of what it flushes), and the file keeps its mode.
TEST(HostileModes, APrivateFilesNewContentIsNeverInAFileOthersMayRead) {
  struct Case {
    const char* name;
    const char* file;
    const char* command;
  };
  const Case cases[] = {
      {"test --bless", "cove/tests/cove_win.txt", "test --bless cove"},
      {"check --fix", "cove/rooms/lf.rm", "check --fix --no-explore cove"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    game_and_outside(dir);
    write_file(dir / "cove/rooms/lf.rm", "[KOVARN ROOM]\nLF\n&DESC\n%H\n");
    write_file(dir / walkthrough_file, stale_walkthrough(dir));
    const fs::perms private_mode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(dir / each.file, private_mode);
    const std::string before = read_file(dir / each.file);
    const RunResult run =
        run_script(dir.path(), "LD_PRELOAD=" + std::string(KOVARN_FILE_CALLS_LOG_PATH) +
                                   " FILE_CALLS_LOG=outside/calls FILE_CALLS_LOG_MODES=1"
                                   " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \"$0\" " +
                                   each.command);
    EXPECT_NE(read_file(dir / each.file), before) << run.transcript << run.errors;
    EXPECT_EQ(fs::status(dir / each.file).permissions(), private_mode);
    std::istringstream calls(read_file(dir / "outside/calls"));
    int flushes = 0;
    for (std::string line; std::getline(calls, line);) {
      if (!line.starts_with("fsync ") || !contains(line, fs::path(each.file).filename().string()))
        continue;
      ++flushes;
      EXPECT_TRUE(line.ends_with(" mode 600")) << line;
    }
    EXPECT_GT(flushes, 0) << read_file(dir / "outside/calls");
  }
}

// Escape sequences in a file name and in the game's text: check, map, pictures and test print
// each control byte named, never raw.
TEST(HostileText, ControlBytesNeverReachTheTerminalRaw) {
  TempDir dir;
  game_and_outside(dir);
  const std::string title = "\x1b]0;owned\a";
  const std::string clear = "\x1b[2J";
  write_file(dir / ("cove/rooms/x" + title + ".rm"), "[KOVARN ROOM]\r\nX\r\n&DESC\r\n%H\r\n");
  write_file(dir / ("cove/gfx/p" + title + ".gfx"), "100 100 200 200 004\r\n");
  std::string cave = read_file(dir / "cove/rooms/cave.rm");
  cave.replace(cave.find("Sea Cave"), 8, "Sea Cave" + clear);
  write_file(dir / "cove/rooms/cave.rm", cave);
  std::string walk = read_file(dir / walkthrough_file);
  walk.replace(walk.find("= Sea Cave\n"), 11, "= Sea Cavern\n");
  write_file(dir / walkthrough_file, walk);
  write_file(dir / ("cove/tests/w" + title + ".txt"), walk);
  const std::vector<std::vector<std::string>> commands = {
      {"check", "--no-explore", "cove"},
      {"check", "--fix", "--no-explore", "cove"},
      {"map", "cove"},
      {"pictures", "cove", "outside/sheet.png"},
      {"test", "cove"},
  };
  const std::string leaks =
      "suppressions=" + (kovarn::testing::source_dir() / "tests/author/graphviz.supp").string();
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    setenv("LSAN_OPTIONS", leaks.c_str(), 1);
    const RunResult run = run_author(dir.path(), args, {}, bounded_seconds);
    unsetenv("LSAN_OPTIONS");
    const std::string printed = run.transcript + run.errors;
    EXPECT_EQ(run.status, 1) << printed;  // each finds the name or the answer at fault
    EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\a'), std::string::npos) << printed;
    if (args[0] == "test") {
      // A walkthrough is a game file: one whose name the rule refuses is named, not played.
      EXPECT_TRUE(contains(printed,
                           "cove/tests/w<the control character 27>]0;owned<the control "
                           "character 7>.txt: not read: " +
                               describe(EntryFault::bad_name) + "\n"))
          << printed;
      // The marks stand under the named byte and what follows it.
      const std::string actual = "    actual:   Sea Cave<the control character 27>[";
      const std::size_t at = printed.find(actual + "\n");
      ASSERT_NE(at, std::string::npos) << printed;
      const std::size_t marks_at = at + actual.size() + 1;
      const std::string marks = printed.substr(marks_at, printed.find('\n', marks_at) - marks_at);
      EXPECT_EQ(marks, std::string(actual.find('<'), ' ') +
                           std::string(actual.size() - actual.find('<'), '^'))
          << printed;
    } else {
      EXPECT_TRUE(contains(printed, "x<the control character 27>]0;owned<the control character 7>"))
          << printed;
    }
  }
}

}  // namespace
}  // namespace kovarn::author
