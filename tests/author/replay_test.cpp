// kovarn-author test: walkthroughs replayed in-process, each in its own copy of the fixture game
// tests/games/author_cove; every kind of check can pass and fail with its line, and --coverage
// lists what no walkthrough ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "author/replay.h"
#include "author/walkthrough.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

const fs::path fixture = source_dir() / "tests/games/author_cove";

std::vector<WalkFailure> replay_text(const std::string& text) {
  ReplaySetup setup{fixture / "cove", fixture / "welcome2.gfx", nullptr};
  return replay_walkthrough(parse_walkthrough(text, "inline.txt"), setup);
}

std::string failures_text(const std::vector<WalkFailure>& failures) {
  std::string text;
  for (const WalkFailure& failure : failures) {
    text += std::to_string(failure.line) + ": " + failure.message + "\n";
  }
  return text;
}

TEST(Replay, ShippedWalkthroughOfTheFixturePassesEveryKindOfCheck) {
  const std::string walk = read_file(fixture / "cove/tests/cove_win.txt");
  EXPECT_EQ(failures_text(replay_text(walk)), "");
}

// Each check that does not hold is reported at its own line with what the game showed.
TEST(Replay, ReportsEachKindOfMismatchAtItsLine) {
  const std::vector<WalkFailure> failures = replay_text(
      "> cove\n"                            // 1
      "= No such line\n"                    // 2
      "+\n+\n"                              // 3, 4
      "> take lamp\n"                       // 5
      "! You dig out\n"                     // 6
      "status The Beach 5/30\n"             // 7
      "inventory lamp, spade\n"             // 8
      "picture cave\n"                      // 9
      "~ ^gold$\n"                          // 10
      "= You dig\n= the lamp\n= You dig\n"  // 11 to 13: the third comes after the others
      "> quit\n"                            // 14
      "exit 1\n");                          // 15
  const std::vector<std::pair<int, std::string>> wanted = {
      {2, "the answer to \"> cove\" (line 1) does not contain \"No such line\"; it was:"},
      {6, "contains \"You dig out\""},
      {7, "the status line shows \"The Beach 10/30\", not \"The Beach 5/30\""},
      {8, "INV would list \"lamp\", not \"lamp, spade\""},
      {9, "the canvas does not show the picture cave"},
      {10, "does not match ~ ^gold$"},
      {13, "does not contain \"You dig\" after the lines checked before it"},
      {15, "exit status 0 (a normal end), not 1 (a failure message)"},
  };
  ASSERT_EQ(failures.size(), wanted.size()) << failures_text(failures);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(failures[i].line, wanted[i].first) << failures_text(failures);
    EXPECT_NE(failures[i].message.find(wanted[i].second), std::string::npos)
        << failures_text(failures);
  }
  EXPECT_NE(failures[0].message.find("    | Game recognized, loading..."), std::string::npos);
}

TEST(Replay, ReportsWalkthroughsThatCannotBeFollowed) {
  EXPECT_NE(failures_text(replay_text("> quit\n> look\nexit 0\n"))
                .find("2: the run ended before \"> look\" (line 2) was typed"),
            std::string::npos);
  EXPECT_NE(failures_text(replay_text("> cove\nexit 0\n"))
                .find("2: the run ended with exit status 3 (the keys ran out"),
            std::string::npos);
  EXPECT_EQ(failures_text(replay_text("> quit\nsay hello\nexit 0\n")),
            "2: not a walkthrough line: say hello\n");
  EXPECT_EQ(failures_text(replay_text("> quit\n~ (unclosed\nexit 0\n")),
            "2: not a regular expression RE2 can use: (unclosed (missing ): (unclosed)\n");
  EXPECT_EQ(failures_text(replay_text("> quit\n")), "1: the last run has no \"exit n\" line\n");
}

// A second run after "exit" starts the program again in the same folder: the savegame of the
// first is there.
TEST(Replay, LaterRunsPlayInTheSameFolder) {
  EXPECT_EQ(failures_text(replay_text("> cove\n+\n+\n> take lamp\n> save one\n> quit\nexit 0\n"
                                      "> cove\n+\n+\n> load one\n= The Beach\nstatus The Beach "
                                      "10/30\ninventory lamp\n> quit\nexit 0\n")),
            "");
}

// Through the program: walkthroughs found in GAME/tests at run time, played in parallel, the
// summary line counting walkthroughs, the failures as FILE:LINE and the coverage lines.
TEST(TestCommand, ReplaysAFolderInParallelAndListsWhatNoWalkthroughRan) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const std::string win = read_file(dir / "cove/tests/cove_win.txt");
  for (int i = 0; i < 12; ++i)
    write_file(dir / ("cove/tests/copy" + std::to_string(i) + ".txt"), win);
  write_file(dir / "cove/tests/zz_fail.txt",
             "> cove\n+\n+\n> take lamp\n= You take\n> quit\nexit 0\n");
  const kovarn::testing::RunResult result =
      run_author(dir.path(), {"test", "--coverage", "cove/tests"});
  EXPECT_EQ(result.status, 1) << result.errors;
  EXPECT_EQ(result.transcript.substr(0, result.transcript.find("    |")),
            "cove/tests/zz_fail.txt:5: the answer to \"> take lamp\" (line 4) does not contain "
            "\"You take\"; it was:\n");
  const std::string summary = "13 passed, 1 failed\n";
  const std::size_t at = result.transcript.find(summary);
  ASSERT_NE(at, std::string::npos) << result.transcript;
  EXPECT_EQ(result.transcript.substr(at + summary.size()),
            "cove/act.vor:2: not reached: the block @HELP\n"
            "cove/act.vor:5: not reached: the block @NORTH\n"
            "cove/act.vor:9: not reached: the block &$GULLS\n"
            "cove/rooms/beach.rm:22: not reached: the block &TIDE\n"
            "cove/rooms/cave.rm:10: not reached: the block @SOUTH\n"
            "cove/rooms/cave.rm:24: not reached: the block @TIE ROPE\n"
            "cove/rooms/cave.rm:29: not reached: the block @DOWN\n"
            "cove/rooms/cave.rm:34: not reached: the block &DRIP\n"
            "cove/rooms/grotto.rm:1: not reached: the room grotto\n"
            "cove/rooms/grotto.rm:8: not reached: the block @UP\n");
}

// An ITEM that a block stops before is listed on its own, in the block that did run.
TEST(TestCommand, CoverageListsAnItemTheBlockStoppedBefore) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  std::string cave = read_file(dir / "cove/rooms/cave.rm");
  const std::string tie = "@TIE ROPE\r\n";
  cave.replace(cave.find(tie), tie.size(),
               tie +
                   "CHKITEM 0 lamp\r\nEND\r\nITEM rope\r\nYou coil the rope.\r\nYou have "
                   "the rope.\r\n");
  write_file(dir / "cove/rooms/cave.rm", cave);
  write_file(dir / "cove/tests/tie.txt",
             "> cove\n+\n+\n> north\n> tie rope\n! You coil\n> quit\nexit 0\n");
  const RunResult result = run_author(dir.path(), {"test", "--coverage", "cove/tests/tie.txt"});
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_NE(result.transcript.find("cove/rooms/cave.rm:27: not reached: ITEM rope in @TIE ROPE\n"),
            std::string::npos)
      << result.transcript;
  EXPECT_EQ(result.transcript.find("not reached: the block @TIE ROPE"), std::string::npos);
}

TEST(TestCommand, AWalkthroughElsewhereNeedsTheGameNamed) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  write_file(dir / "walk.txt", read_file(dir / "cove/tests/cove_win.txt"));
  kovarn::testing::RunResult result = run_author(dir.path(), {"test", "walk.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find("walk.txt: no game to play"), std::string::npos);
  result = run_author(dir.path(), {"test", "--game", "cove", "walk.txt"});
  EXPECT_EQ(result.transcript, "1 passed, 0 failed\n") << result.errors;
  EXPECT_EQ(result.status, 0);
}

// record writes what was played, with the first line of each answer and the status line, and
// test replays it; the game played was a copy, so the savegame is not in the author's folder.
TEST(RecordCommand, WritesAWalkthroughThatTestReplays) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const RunResult record = run_author(dir.path(), {"record", "cove", "cove/tests/rec.txt"},
                                      "  take lamp\rnorth\rsave one\rquit\r");
  ASSERT_EQ(record.status, 0) << record.errors;
  EXPECT_NE(record.transcript.find("Cove> north\n"), std::string::npos);
  EXPECT_EQ(read_file(dir / "cove/tests/rec.txt"),
            "# Recorded by kovarn-author record cove; replay it with kovarn-author test.\n"
            "> cove\n+\n+\n= Game recognized, loading...\nstatus The Beach 0/30\n"
            "> take lamp\n= You dig out the lamp.\nstatus The Beach 10/30\n"
            "> north\n= A chest stands in the dark.\nstatus Sea Cave 10/30\n"
            "> save one\nstatus Sea Cave 10/30\n"
            "> quit\nstatus Sea Cave 10/30\n"
            "exit 0\n");
  EXPECT_FALSE(fs::exists(dir / "cove/saves/ONE.sav"));
  const RunResult test = run_author(dir.path(), {"test", "cove/tests/rec.txt"});
  EXPECT_EQ(test.transcript, "1 passed, 0 failed\n");
}

}  // namespace
}  // namespace kovarn::author
