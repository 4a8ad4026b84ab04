// kovarn-author test: walkthroughs replayed in-process, each in its own copy of the fixture game
// tests/games/author_cove; every kind of check can pass and fail with its line, and --coverage
// lists what no walkthrough ran.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "author/replay/difference.h"
#include "author/replay/replay.h"
#include "author/replay/walkthrough.h"
#include "support/file_checks.h"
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
      {7, "the status line differs\n    expected: The Beach 5/30\n"},
      {8, "INV would list other items\n    expected: lamp, spade\n"},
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

// A walkthrough the game ends early: the failure shows where the game stood, its last rows with
// the screen's clears folded, not the first rows and the blanks; the exit status only names it.
TEST(Replay, AWalkthroughThatEndsEarlyShowsWhereTheGameStood) {
  const std::vector<WalkFailure> failures =
      replay_text("> cove\n+\n+\n> take lamp\n> quit\n> north\n= Sea Cave\nexit 1\n");
  ASSERT_EQ(failures.size(), 2u) << failures_text(failures);
  EXPECT_EQ(failures[0].line, 6);
  const std::string& shown = failures[0].message;
  const std::string stood =
      "the run ended before \"> north\" (line 6) was typed; where the "
      "game stood:\n";
  EXPECT_EQ(shown.rfind(stood, 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with("\n    | You dig out the lamp.\n    |\n    | Cove> quit")) << shown;
  // At most 16 rows and a line counting those before; no two blank rows in a row.
  const auto rows = std::count(shown.begin(), shown.end(), '\n');
  EXPECT_LE(rows, 17) << shown;
  EXPECT_EQ(shown.find("    |\n    |\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n    | ... ("), std::string::npos) << shown;
  EXPECT_EQ(failures[1].line, 8);
  EXPECT_NE(failures[1].message.find("(where it ended is shown above)"), std::string::npos)
      << failures[1].message;
  // The clears of the screen are folded into one line that counts them.
  const std::vector<WalkFailure> loading = replay_text("> cove\n> look\nexit 0\n");
  ASSERT_FALSE(loading.empty());
  EXPECT_NE(failures_text(loading).find(" blank lines)\n"), std::string::npos)
      << failures_text(loading);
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
            "cove/act.vor:2: not reached: the block @HELP (1 line)\n"
            "cove/act.vor:5: not reached: the block @NORTH (1 line)\n"
            "cove/act.vor:9: not reached: the block &$GULLS (1 line)\n"
            "cove/rooms/beach.rm:16: not reached: You have the lamp already.\n"
            "cove/rooms/beach.rm:22: not reached: the block &TIDE (1 line)\n"
            "cove/rooms/cave.rm:10: not reached: the block @SOUTH (1 line)\n"
            "cove/rooms/cave.rm:15: not reached: SAY It is too dark to find anything.\n"
            "cove/rooms/cave.rm:17: not reached: END\n"
            "cove/rooms/cave.rm:24: not reached: the block @TIE ROPE (3 lines)\n"
            "cove/rooms/cave.rm:29: not reached: the block @DOWN (2 lines)\n"
            "cove/rooms/cave.rm:34: not reached: the block &DRIP (1 line)\n"
            "cove/rooms/grotto.rm:1: not reached: the room grotto (3 lines)\n"
            "coverage of cove: 25 of 42 lines, 3 of 9 blocks, 3 of 4 rooms, 3 of 3 pictures, 0 "
            "of 3 timers reached\n");
}

// An ITEM that a block stops before is listed on its own line, in the block that did run.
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
  EXPECT_NE(result.transcript.find("cove/rooms/cave.rm:27: not reached: ITEM rope\n"),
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

// record writes what was played, with every line of each answer and the status line where it
// changed, and test replays it; the game played was a copy, so the savegame is not in the author's
// folder.
TEST(RecordCommand, WritesAWalkthroughThatTestReplays) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const RunResult record = run_author(dir.path(), {"record", "cove", "cove/tests/rec.txt"},
                                      "  take lamp\rnorth\rsave one\rquit\r");
  ASSERT_EQ(record.status, 0) << record.errors;
  EXPECT_NE(record.transcript.find("Cove> north\n"), std::string::npos);
  const std::string written = read_file(dir / "cove/tests/rec.txt");
  std::string walk = written;
  std::erase(walk, '\r');
  // Every line ends in CR LF, as the game's own files do.
  EXPECT_EQ(written.size() - walk.size(),
            static_cast<std::size_t>(std::count(walk.begin(), walk.end(), '\n')));
  EXPECT_EQ(written.find("\n"), written.find("\r\n") + 1);
  EXPECT_EQ(walk,
            "# Recorded by kovarn-author record cove; replay it with kovarn-author test.\n"
            "> cove\n+\n+\n= Game recognized, loading...\n"
            "= `Smugglers' Cove` loaded successfully. Press any key...\n"
            "= The Dock\n= You row ashore in the dark.\n= Press any key...\n"
            "= The Beach\n= Waves break on the sand. A cave opens to the north.\n"
            "= A brass lamp lies half buried in the sand.\nstatus The Beach 0/30\n"
            "> take lamp\n= The Beach\n= You dig out the lamp.\nstatus The Beach 10/30\n"
            "> north\n= Sea Cave\n= A chest stands in the dark.\n= It is cold and wet in here.\n"
            "status Sea Cave 10/30\n"
            "> save one\n"
            "> quit\n"
            "exit 0\n");
  EXPECT_TRUE(record.transcript.ends_with(
      "\nWrote cove/tests/rec.txt (5 lines typed, ending with exit 0); replay it with: "
      "kovarn-author test cove/tests/rec.txt\n"))
      << record.transcript;
  EXPECT_FALSE(fs::exists(dir / "cove/saves/ONE.sav"));
  const RunResult test = run_author(dir.path(), {"test", "cove/tests/rec.txt"});
  EXPECT_EQ(test.transcript, "1 passed, 0 failed\n");
}

// The walkthrough of the golden failure output: one failing line of each kind, and one too many.
constexpr const char* broken_walkthrough =
    "> cove\n"                         // 1
    "= Game recognised, loading...\n"  // 2: one letter differs
    "+\n+\n"                           // 3, 4
    "= The Beach\n"                    // 5
    "> take lamp\n"                    // 6
    "= You dig out the lamp!\n"        // 7: the last character differs
    "! You dig out\n"                  // 8
    "status The Beach 5/30\n"          // 9
    "inventory lamp, spade\n"          // 10
    "picture beach_off\n"              // 11: one pixel more than the screen shows
    "= xyzzy qwerty\n"                 // 12: nothing like it in the answer
    "+\n"                              // 13: a key too many before the next line
    "> north\n"                        // 14
    "> quit\n"                         // 15
    "exit 0\n";                        // 16

void plant_broken_walkthrough(const TempDir& dir) {
  dir.copy_fixture("author_cove");
  write_file(dir / "cove/tests/broken.txt", broken_walkthrough);
  write_file(dir / "cove/gfx/beach_off.gfx",
             read_file(dir / "cove/gfx/beach.gfx") + "300 010 300 010 013\r\n");
}

// Each failure names the walkthrough's file and line, shows what was expected beside what the
// game printed with the differing characters marked, and the cap says what it left out.
TEST(TestCommand, FailureOutputMatchesTheGoldenText) {
  TempDir dir;
  plant_broken_walkthrough(dir);
  const RunResult result =
      run_author(dir.path(), {"test", "--max-failures", "7", "cove/tests/broken.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.transcript, read_file(source_dir() / "tests/author/golden/test_failures.txt"));
}

TEST(TestCommand, FailFastAndTheCapLimitTheFailuresOfEachWalkthrough) {
  TempDir dir;
  plant_broken_walkthrough(dir);
  write_file(dir / "cove/tests/second.txt", "> cove\n= Game recognised\n> quit\nexit 1\n");
  RunResult result = run_author(dir.path(), {"test", "--fail-fast", "cove/tests"});
  EXPECT_EQ(result.status, 1);
  const std::string first = "cove/tests/broken.txt:2: the answer to \"> cove\" (line 1)";
  ASSERT_EQ(result.transcript.substr(0, first.size()), first) << result.transcript;
  // One failure of each walkthrough: the exit status of second.txt is never compared.
  EXPECT_EQ(result.transcript.find("cove/tests/broken.txt:7:"), std::string::npos);
  EXPECT_NE(result.transcript.find("cove/tests/second.txt:2: "), std::string::npos);
  EXPECT_EQ(result.transcript.find("cove/tests/second.txt:4: "), std::string::npos);
  EXPECT_EQ(result.transcript.find("left out"), std::string::npos);
  EXPECT_NE(result.transcript.find("1 passed, 2 failed\n"), std::string::npos);

  // By default ten failures are printed; 0 prints them all.
  std::string many = "> cove\n+\n+\n";
  for (int i = 0; i < 14; ++i) many += "= not in the answer " + std::to_string(i) + "\n";
  write_file(dir / "cove/tests/many.txt", many + "> quit\nexit 0\n");
  result = run_author(dir.path(), {"test", "cove/tests/many.txt"});
  EXPECT_NE(result.transcript.find("cove/tests/many.txt:13: "), std::string::npos);
  EXPECT_EQ(result.transcript.find("cove/tests/many.txt:14: "), std::string::npos);
  EXPECT_NE(result.transcript.find("cove/tests/many.txt: 4 more failures left out"),
            std::string::npos)
      << result.transcript;
  result = run_author(dir.path(), {"test", "--max-failures", "0", "cove/tests/many.txt"});
  EXPECT_NE(result.transcript.find("cove/tests/many.txt:17: "), std::string::npos);
  EXPECT_EQ(result.transcript.find("left out"), std::string::npos);
}

// Faults planted at the edges of what a check looks at: each walkthrough must fail, at its line.
TEST(Replay, PlantedFaultsAtTheEdgesOfEachCheckFail) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  write_file(dir / "cove/gfx/beach_off.gfx",
             read_file(dir / "cove/gfx/beach.gfx") + "041 001 041 001 015\r\n");
  const ReplaySetup setup{dir / "cove", dir / "welcome2.gfx", nullptr};
  const struct {
    const char* walkthrough;
    int line;
    const char* failure;
  } cases[] = {
      // The lamp given twice is held once.
      {"> cove\n+\n+\n> take lamp\n> take lamp\ninventory lamp, lamp\n> quit\nexit 0\n", 6,
       "INV would list other items\n    expected: lamp, lamp\n"},
      // One pixel in the canvas's top left corner.
      {"> cove\n+\n+\npicture beach_off\n> quit\nexit 0\n", 4,
       "1 of its pixels differs, the first at (41, 1): colour 0 on the screen, 15 in "
       "beach_off.gfx"},
      // A key too many: the extra key is read as the typed line's first character.
      {"> cove\n+\n+\n+\n> take lamp\n> quit\nexit 0\n", 5,
       "the game read the line typed otherwise (a key too many or too few before it?)\n"
       "    typed: take lamp\n"},
  };
  for (const auto& planted : cases) {
    const std::vector<WalkFailure> failures =
        replay_walkthrough(parse_walkthrough(planted.walkthrough, "planted.txt"), setup);
    ASSERT_FALSE(failures.empty()) << planted.walkthrough;
    EXPECT_EQ(failures[0].line, planted.line) << failures_text(failures);
    EXPECT_NE(failures[0].message.find(planted.failure), std::string::npos)
        << failures_text(failures);
  }
}

// --bless writes the game's new answer into the failing "=" line and nothing else: the
// walkthrough then passes. A failing status line is left as it is, and still fails.
TEST(TestCommand, BlessRewritesOnlyTheFailingContainsLines) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path beach = dir / "cove/rooms/beach.rm";
  const fs::path walk = dir / "cove/tests/cove_win.txt";
  std::string room = read_file(beach);
  room.replace(room.find("You dig out the lamp."), 21, "You dig the lamp out of the sand.");
  write_file(beach, room);
  const std::string before = read_file(walk);
  EXPECT_EQ(run_author(dir.path(), {"test", "cove/tests"}).status, 1);

  RunResult result = run_author(dir.path(), {"test", "--bless", "cove/tests"});
  EXPECT_EQ(result.transcript,
            "cove/tests/cove_win.txt: blessed 1 line with the game's answers:\n"
            "  cove/tests/cove_win.txt:14: = You dig the lamp out of the sand.\n"
            "1 passed, 0 failed\n");
  EXPECT_EQ(result.status, 0);
  std::string expected = before;
  expected.replace(expected.find("= You dig out the lamp."), 23,
                   "= You dig the lamp out of the sand.");
  EXPECT_EQ(read_file(walk), expected);
  EXPECT_EQ(run_author(dir.path(), {"test", "cove/tests"}).transcript, "1 passed, 0 failed\n");

  // A changed score: the "=" line with the score is blessed, the status line stays and fails.
  room.replace(room.find("SCORE 10"), 8, "SCORE 15");
  write_file(beach, room);
  result = run_author(dir.path(), {"test", "--bless", "cove/tests"});
  EXPECT_EQ(result.status, 1);
  const std::string after = read_file(walk);
  EXPECT_NE(after.find("status The Beach 10/30\n"), std::string::npos);
  EXPECT_NE(after.find("~ ^\\| 10/30 $\n"), std::string::npos);
  EXPECT_NE(after.find("\n= You have won the game in 3 steps and your final score is 35 out of "
                       "possible 30.\n"),
            std::string::npos)
      << after;
  EXPECT_NE(result.transcript.find("cove_win.txt:16: after \"> take lamp\" (line 13) the status "
                                   "line differs"),
            std::string::npos)
      << result.transcript;

  // Only the status line fails now: --bless says it could rewrite nothing, and why.
  const std::string left = read_file(walk);
  result = run_author(dir.path(), {"test", "--bless", "cove/tests"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(walk), left);
  EXPECT_EQ(result.transcript.rfind("cove/tests/cove_win.txt: --bless rewrote nothing: it takes "
                                    "the game's answer only into a \"=\" line whose text the game "
                                    "printed otherwise, and none of its failures is of that kind\n",
                                    0),
            0u)
      << result.transcript;
}

TEST(TestCommand, WelcomePictureNamedOnTheCommandLine) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  // Before the game's name is typed the canvas shows the welcome picture.
  write_file(dir / "cove/tests/welcome.txt", "picture beach\n> quit\nexit 0\n");
  EXPECT_EQ(run_author(dir.path(), {"test", "cove/tests/welcome.txt"}).status, 1);
  RunResult result =
      run_author(dir.path(), {"test", "--welcome", "cove/gfx/beach.gfx", "cove/tests/welcome.txt"});
  EXPECT_EQ(result.transcript, "1 passed, 0 failed\n");
  result = run_author(dir.path(), {"test", "--welcome", "nothing.gfx", "cove/tests/welcome.txt"});
  EXPECT_EQ(result.transcript,
            "cove/tests/welcome.txt: the welcome picture nothing.gfx is no file\n"
            "0 passed, 1 failed\n");
  // record plays with the picture named, and refuses one that is not there.
  result = run_author(dir.path(),
                      {"record", "--welcome", "cove/gfx/beach.gfx", "cove", "cove/tests/rec.txt"},
                      "quit\r");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(run_author(dir.path(), {"test", "--welcome", "cove/gfx/beach.gfx",
                                    "cove/tests/welcome.txt", "cove/tests/rec.txt"})
                .transcript,
            "2 passed, 0 failed\n");
  result =
      run_author(dir.path(), {"record", "--welcome", "nothing.gfx", "cove", "rec2.txt"}, "quit\r");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "kovarn-author record: the welcome picture nothing.gfx is no file\n");
  EXPECT_FALSE(fs::exists(dir / "rec2.txt"));
}

// A copy of the game under another folder name: one line that says why, not a failure per check.
TEST(TestCommand, AGameFolderNamedOtherwiseThanTheWalkthroughTypesIsNamedAsTheCause) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  fs::rename(dir / "cove", dir / "bay");
  RunResult result = run_author(dir.path(), {"test", "bay/tests"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.transcript,
            "bay/tests/cove_win.txt:3: the walkthrough types the game's name \"cove\", but the "
            "game folder is named \"bay\" (kovarn loads the folder named as typed): rename the "
            "folder cove, or type \"> bay\" at the game prompt (8 failures follow from it)\n"
            "0 passed, 1 failed\n");
  fs::copy_file(dir / "bay/tests/cove_win.txt", dir / "walk.txt");
  result = run_author(dir.path(), {"test", "--game", "bay", "walk.txt"});
  EXPECT_NE(result.transcript.find("walk.txt:3: the walkthrough types the game's name \"cove\", "
                                   "but the game folder is named \"bay\""),
            std::string::npos)
      << result.transcript;
}

// Differences are marked where they are: one character changed, characters missing at the end,
// an inserted word; and the nearest part of an answer is found inside its line.
TEST(Difference, MarksTheDifferingCharacters) {
  const struct {
    const char* expected;
    const char* actual;
    const char* shown;
  } cases[] = {
      {"70 out of 80", "80 out of 80",
       "\n    expected: 70 out of 80\n              ^\n    actual:   80 out of 80\n              "
       "^"},
      {"lamp, spade", "lamp",
       "\n    expected: lamp, spade\n                  ^^^^^^^\n    actual:   lamp\n"
       "                  ^"},
      {"the map", "the old map",
       "\n    expected: the map\n                  ^\n    actual:   the old map\n"
       "                  ^^^^"},
      {"same", "same", "\n    expected: same\n    actual:   same"},
  };
  for (const auto& c : cases) {
    const Difference difference = compare_texts(c.expected, c.actual);
    EXPECT_EQ(side_by_side(difference), c.shown) << c.expected;
  }
  const std::optional<NearestPart> part =
      nearest_part("| 80/100", "Keeper's Yard\n            | 70/100\nThe door is shut.");
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(part->difference.actual, "| 70/100");
  EXPECT_EQ(part->difference.distance, 1u);
  EXPECT_EQ(part->line, "            | 70/100");
  EXPECT_FALSE(nearest_part("You take", "You dig out the lamp.").has_value());
  // Texts too long to align in reasonable memory (this pair would take gigabytes) are shown as
  // different throughout.
  const Difference whole = compare_texts(std::string(20000, 'x'), std::string(20000, 'y'));
  EXPECT_EQ(whole.distance, 20000u);
  EXPECT_FALSE(nearest_part(std::string(20000, 'x'), std::string(20000, 'y')).has_value());
  EXPECT_FALSE(nearest_part("anything", "").has_value());
}

// Long lines: those that differ in one character are marked at that character alone however
// long they are; those too long to align that differ throughout are marked throughout.
TEST(Difference, LongLinesAreMarkedWhereTheyDiffer) {
  const std::string x2099(2099, 'x');
  const struct {
    const char* name;
    std::string expected, actual;
    std::size_t marks;  // of each text's characters
  } cases[] = {
      {"2100 differing in the first", "a" + x2099, "b" + x2099, 1},
      {"2100 differing in the middle", x2099.substr(0, 1000) + "a" + x2099.substr(1000),
       x2099.substr(0, 1000) + "b" + x2099.substr(1000), 1},
      {"2100 differing in the last", x2099 + "a", x2099 + "b", 1},
      {"3000 differing throughout", std::string(3000, 'x'), std::string(3000, 'y'), 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Difference difference = compare_texts(c.expected, c.actual);
    EXPECT_EQ(difference.distance, c.marks);
    auto marked = [](const std::vector<bool>& marks, std::size_t size) {
      return static_cast<std::size_t>(
          std::count(marks.begin(), marks.begin() + static_cast<long>(size), true));
    };
    EXPECT_EQ(marked(difference.expected_marks, c.expected.size()), c.marks);
    EXPECT_EQ(marked(difference.actual_marks, c.actual.size()), c.marks);
    const std::string shown = side_by_side(difference);
    EXPECT_EQ(static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '^')), 2 * c.marks);
  }
}

// --bless on a walkthrough it cannot write says so and fails, the walkthrough as it was. A folder
// made read-only stops a write only when not running as root; as root (the CI machine) the write
// is stopped by a file size limit below the walkthrough's size instead.
TEST(TestCommand, BlessThatCannotWriteTheWalkthroughSaysSoAndFails) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const fs::path walk = dir / "cove/tests/cove_win.txt";
  std::string stale = read_file(walk);
  stale.replace(stale.find("= You dig out the lamp."), 23, "= You dig out the old lamp.");
  write_file(walk, stale);
  const fs::perms open_folder = fs::status(dir / "cove/tests").permissions();
  RunResult result;
  if (geteuid() == 0) {
    kovarn::testing::FileSizeLimit limit(stale.size() / 2);
    result = run_author(dir.path(), {"test", "--bless", "cove/tests"});
  } else {
    fs::permissions(dir / "cove/tests", fs::perms::owner_read | fs::perms::owner_exec);
    result = run_author(dir.path(), {"test", "--bless", "cove/tests"});
    fs::permissions(dir / "cove/tests", open_folder);
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find("cove/tests/cove_win.txt:0: cannot be written: "),
            std::string::npos)
      << result.transcript;
  EXPECT_EQ(result.transcript.find("blessed"), std::string::npos) << result.transcript;
  EXPECT_NE(result.transcript.find("0 passed, 1 failed\n"), std::string::npos);
  EXPECT_EQ(read_file(walk), stale);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "cove/tests"), fs::directory_iterator()), 1);
}

// A new game in an empty folder passes check and its own walkthrough at once, the command its
// walkthrough names works, and it plays in kovarn-run with the welcome picture new left beside
// it.
TEST(New, AGameMadeInAnEmptyFolderPassesCheckAndTestAndPlays) {
  TempDir dir;
  const RunResult made = run_author(dir.path(), {"new", "meadow"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(made.transcript,
            "Made the game meadow in meadow/:\n"
            "  meadow/int.vor\n  meadow/rooms/start.rm\n  meadow/act.vor\n"
            "  meadow/gfx/start.gfx\n  meadow/gfx/start.txt\n  meadow/saves/.keep\n  "
            "meadow/tests/meadow_win.txt\n"
            "  welcome2.gfx   the welcome picture, beside the game, where kovarn reads it\n"
            "Next:\n"
            "  kovarn-author check meadow                          # every mistake it can see\n"
            "  kovarn-author test meadow/tests                     # replay its walkthrough\n"
            "  kovarn                                              # play it in the window: type "
            "meadow at the prompt\n"
            "  printf 'meadow\\r\\rhelp\\rquit\\r' | kovarn-run        # or without a window, "
            "from keys given beforehand\n"
            "  kovarn-author record meadow meadow/tests/play.txt   # play it, and keep what you "
            "played as a walkthrough\n"
            "  kovarn-author publish meadow meadow-site            # a web page that plays it "
            "(docs/publishing.md)\n");
  EXPECT_EQ(read_file(dir / "welcome2.gfx"), read_file(source_dir() / "games/welcome2.gfx"));
  // The keys the Next: line gives kovarn-run.
  const RunResult played = kovarn::testing::run_kovarn(dir.path(), "meadow\r\rhelp\rquit\r");
  EXPECT_EQ(played.status, 0) << played.errors;
  EXPECT_TRUE(kovarn::testing::contains(played.transcript, "Type what you want to do"))
      << played.transcript;
  // It publishes as the Next: line says (here with the page's own files and stand-ins for the
  // built script and the compiled program), with the welcome picture new left.
  const fs::path frontend = dir / "frontend";
  for (const char* file : {"index.html", "kovarn.css", "kovarn-sw.js", "kovarn-icon.svg"}) {
    write_file(frontend / file, read_file(source_dir() / "apps/web" / file));
  }
  write_file(frontend / "kovarn-page.js", "var kovarn = null; // the page's script, built\n");
  write_file(frontend / "kovarn.js", "var KovarnModule = 1;\n");
  write_file(frontend / "kovarn.wasm", std::string("\0asm\1\0\0\0", 8));
  const RunResult published =
      run_author(dir.path(), {"publish", "--frontend", frontend.string(), "meadow", "meadow-site"});
  EXPECT_EQ(published.status, 0) << published.errors;
  EXPECT_TRUE(kovarn::testing::contains(published.transcript, "  welcome2.gfx  "))
      << published.transcript;
  EXPECT_TRUE(kovarn::testing::contains(published.transcript, "cd meadow-site && python3"))
      << published.transcript;
  EXPECT_EQ(read_file(dir / "meadow-site/game.pack").substr(0, 13), "KOVARN PACK 1");
  EXPECT_EQ(run_author(dir.path(), {"check", "meadow"}).status, 0);
  EXPECT_EQ(run_author(dir.path(), {"test", "meadow/tests"}).transcript, "1 passed, 0 failed\n");
  const std::string walk = read_file(dir / "meadow/tests/meadow_win.txt");
  const std::string hint = "Run with: kovarn-author ";
  const std::size_t at = walk.find(hint);
  ASSERT_NE(at, std::string::npos) << walk;
  std::vector<std::string> args;
  std::string words = walk.substr(at + hint.size(), walk.find('\r', at) - at - hint.size());
  for (std::size_t space; (space = words.find(' ')) != std::string::npos; words.erase(0, space + 1))
    args.push_back(words.substr(0, space));
  args.push_back(words);
  EXPECT_EQ(run_author(dir.path(), args).transcript, "1 passed, 0 failed\n");
  // A game folder given to test stands for its tests/ folder.
  EXPECT_EQ(run_author(dir.path(), {"test", "meadow"}).transcript, "1 passed, 0 failed\n");
  // record plays it with the built-in welcome picture too.
  const RunResult record =
      run_author(dir.path(), {"record", "meadow", "meadow/tests/play.txt"}, "help\rquit\r");
  EXPECT_EQ(record.status, 0) << record.errors;
  EXPECT_EQ(run_author(dir.path(), {"test", "meadow/tests"}).transcript, "2 passed, 0 failed\n");
}

// Made in another folder, the game's Next: lines play it there, and the welcome picture goes
// there; one that is there already is kept as it is.
TEST(New, AGameMadeElsewhereGetsItsWelcomePictureThereAndKeepsOneThatIsThere) {
  TempDir dir;
  write_file(dir / "mine/welcome2.gfx", "10 10 20 20 4\r\n");
  RunResult made = run_author(dir.path(), {"new", "mine/meadow"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(read_file(dir / "mine/welcome2.gfx"), "10 10 20 20 4\r\n");
  EXPECT_FALSE(kovarn::testing::contains(made.transcript, "welcome2.gfx")) << made.transcript;
  made = run_author(dir.path(), {"new", "other/meadow"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_TRUE(kovarn::testing::contains(made.transcript, "  other/welcome2.gfx   the welcome"))
      << made.transcript;
  EXPECT_TRUE(kovarn::testing::contains(made.transcript, "  cd other && kovarn   "))
      << made.transcript;
  EXPECT_EQ(read_file(dir / "other/welcome2.gfx"), read_file(source_dir() / "games/welcome2.gfx"));
  const RunResult played =
      kovarn::testing::run_kovarn(dir / "other", "meadow\r\rtake map\rread map\rn\r");
  EXPECT_EQ(played.status, 0) << played.errors;
  EXPECT_TRUE(kovarn::testing::contains(played.transcript, "won the game")) << played.transcript;
}

// Line coverage: every statement, ITEM message and description line with how often it ran, as
// lcov's tracefile; a message line counts only when shown (the second walkthrough takes the lamp
// twice, so "You have the lamp already." is reached), lines CHKITEM skipped do not count.
TEST(TestCommand, CoverageByLineAndItsLcovTracefile) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  write_file(dir / "cove/tests/twice.txt",
             "> cove\n+\n+\n> take lamp\n> take lamp\n= You have the lamp already.\n> quit\n"
             "exit 0\n");
  const RunResult result =
      run_author(dir.path(), {"test", "--coverage", "--coverage-lcov", "cove.info", "cove/tests"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.transcript,
            "2 passed, 0 failed\n"
            "cove/act.vor:2: not reached: the block @HELP (1 line)\n"
            "cove/act.vor:5: not reached: the block @NORTH (1 line)\n"
            "cove/act.vor:9: not reached: the block &$GULLS (1 line)\n"
            "cove/rooms/cave.rm:10: not reached: the block @SOUTH (1 line)\n"
            "cove/rooms/cave.rm:15: not reached: SAY It is too dark to find anything.\n"
            "cove/rooms/cave.rm:17: not reached: END\n"
            "cove/rooms/cave.rm:24: not reached: the block @TIE ROPE (3 lines)\n"
            "cove/rooms/cave.rm:29: not reached: the block @DOWN (2 lines)\n"
            "cove/rooms/cave.rm:34: not reached: the block &DRIP (1 line)\n"
            "cove/rooms/grotto.rm:1: not reached: the room grotto (3 lines)\n"
            "coverage of cove: 27 of 42 lines, 3 of 9 blocks, 3 of 4 rooms, 3 of 3 pictures, 1 "
            "of 3 timers reached\n");
  std::string golden = read_file(source_dir() / "tests/author/golden/cove.info");
  const std::string marker = "@DIR@";
  const std::string folder = fs::canonical(dir.path()).string();
  for (std::size_t at; (at = golden.find(marker)) != std::string::npos;)
    golden.replace(at, marker.size(), folder);
  EXPECT_EQ(read_file(dir / "cove.info"), golden);
}

// A picture no line draws and a room entered only through a GOTO of act.vor are counted.
TEST(TestCommand, CoverageCountsPicturesAndRoomsReachedFromTheActionFile) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  write_file(dir / "cove/gfx/unused.gfx", read_file(dir / "cove/gfx/cave.gfx"));
  std::string actions = read_file(dir / "cove/act.vor");
  actions.replace(actions.find("SAY You cannot go that way."), 27, "GOTO grotto");
  write_file(dir / "cove/act.vor", actions);
  // NORTH on the beach is the room's own block; in the cave act.vor's NORTH leads to the grotto.
  write_file(dir / "cove/tests/grotto.txt",
             "> cove\n+\n+\n> north\n> north\n= A tiny grotto\n> quit\nexit 0\n");
  const RunResult result = run_author(dir.path(), {"test", "--coverage", "cove/tests/grotto.txt"});
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_NE(result.transcript.find("cove/gfx/unused.gfx:1: not reached: the picture unused\n"),
            std::string::npos)
      << result.transcript;
  EXPECT_EQ(result.transcript.find("the room grotto"), std::string::npos) << result.transcript;
  EXPECT_NE(result.transcript.find("cove/rooms/grotto.rm:8: not reached: the block @UP (1 line)"),
            std::string::npos)
      << result.transcript;
  EXPECT_NE(result.transcript.find(", 4 of 4 rooms, 2 of 4 pictures, "), std::string::npos)
      << result.transcript;
}

// Inside the game folder "test" alone plays tests/*.txt: the folder "." is named by its own name.
TEST(TestCommand, RunsInsideTheGameFolder) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const RunResult result = run_author(dir / "cove", {"test"});
  EXPECT_EQ(result.transcript, "1 passed, 0 failed\n") << result.errors;
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace kovarn::author
