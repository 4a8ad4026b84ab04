// kovarn-run's fixed interface as a whole program: usage errors, exit statuses, the transcript,
// and the --screen / --png dumps written however the run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn::testing {
namespace {

// It is 42 characters long, so typing "qu" after it fills 44 of the 80 columns; the screen checks
// below depend on that length.
const std::string game_prompt = "What game should I load? (`quit` to quit) ";
// The banner line kovarn prints under the welcome picture, above the first prompt (row 17).
const std::string banner = "Kovarn v0.30b - the illustrated text adventure kit\n";

// A folder holding what kovarn needs to start: the welcome picture.
class RunInterface : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so dumps written by one test are not
  // seen by another.
  RunInterface() { dir.copy_fixture("run_interface"); }
  TempDir dir;
};

// Row `row` (1 to 30) of a --screen dump.
std::string dump_row(const std::string& dump, int row) {
  // Each row takes 81 characters, 80 cells and a line end, so row 18 starts at 17 * 81 = 1377.
  // substr throws if that start lies past the end of the dump.
  return dump.substr(static_cast<std::size_t>(row - 1) * 81, 80);
}

TEST_F(RunInterface, UsageErrorsExitTwoWithAMessage) {
  // Covers an unknown option, a missing or empty file name, a stray argument, "-e" and repeated
  // options.
  const std::vector<std::vector<std::string>> bad_arguments = {
      {"--bogus"},
      {"--screen"},
      {"--editor", "--png"},
      {"game"},
      {"--screen", ""},
      {"-e"},
      {"--editor", "--editor"},
      {"--png", "a.png", "--png", "b.png"}};
  for (const auto& args : bad_arguments) {
    RunResult run = run_kovarn(dir.path(), "quit\r", args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.errors.find("usage: kovarn-run"), std::string::npos)
        << ::testing::PrintToString(args);
    // An empty transcript shows that the arguments are refused before the banner is printed.
    EXPECT_EQ(run.transcript, "") << ::testing::PrintToString(args);
  }
}

TEST_F(RunInterface, TypedLineShowsAsItStandsAtEnterFollowedByLf) {
  // "\r\n" has to count as one Enter, and the spaces around "quit" stay in the transcript without
  // stopping it from matching.
  for (std::string enter : {"\r", "\n", "\r\n"}) {
    RunResult run = run_kovarn(dir.path(), "  quit  " + enter);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.transcript, banner + game_prompt + "  quit  \n");
  }
}

TEST_F(RunInterface, EndOfInputAtThePromptExitsThreeAndStillWritesTheDumps) {
  RunResult run = run_kovarn(dir.path(), "qu", {"--screen", "end.txt", "--png", "end.png"});
  EXPECT_EQ(run.status, 3) << run.errors;
  // The unfinished "qu" is missing here because a typed line reaches the transcript only at Enter,
  // though the screen shows it.
  EXPECT_EQ(run.transcript, banner + game_prompt);
  std::string dump = read_file(dir / "end.txt");
  // The dump is two blocks of 30 rows, 60 * 81 = 4860 characters. ASSERT stops the test before
  // dump_row could read past a short one.
  ASSERT_EQ(dump.size(), 60u * 81u);
  EXPECT_EQ(dump_row(dump, 18), game_prompt + "qu" + std::string(80 - 44, ' '));
  // Row 48 is 30 + 18, the second block's row for screen row 18: 44 written cells, then 36
  // untouched ones.
  EXPECT_EQ(dump_row(dump, 48), std::string(44, 'f') + std::string(36, '0'));
  EXPECT_EQ(read_file(dir / "end.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(RunInterface, CtrlCAtThePromptBreaksWithStatus130) {
  RunResult run = run_kovarn(dir.path(),
                             "abc\x03"
                             "ignored\r",
                             {"--screen", "break.txt"});
  EXPECT_EQ(run.status, 130) << run.errors;
  // Neither the pending "abc" nor anything after Ctrl-C gets into the transcript.
  EXPECT_EQ(run.transcript, banner + game_prompt + "*Break*\n");
  EXPECT_NE(dump_row(read_file(dir / "break.txt"), 18).find("*Break*"), std::string::npos);
}

TEST_F(RunInterface, MissingWelcomePictureIsAFailureWithStatusOne) {
  // A folder without the fixture's files, so the welcome picture cannot be found.
  TempDir empty;
  RunResult run = run_kovarn(empty.path(), "quit\r", {"--png", "failed.png"});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.transcript.find("Graphic welcome2 not found."), std::string::npos);
  EXPECT_EQ(read_file(empty / "failed.png").substr(0, 4), "\x89PNG");
}

TEST_F(RunInterface, EditorEndsWithTheInputAndWritesTheDumps) {
  // No key here leaves the editor, so the run ends with its input, giving the same status 3 as at
  // the prompt.
  RunResult run = run_kovarn(dir.path(), "ddd", {"--editor", "--screen", "editor.txt"});
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_EQ(dump_row(read_file(dir / "editor.txt"), 17).substr(0, 27),
            "Kovarn Graphics Tool v0.20b");
}

TEST_F(RunInterface, UnwritableDumpIsReportedAndFailsTheRun) {
  // The typed quit would otherwise end with status 0, so the 1 comes from the dump alone.
  RunResult run = run_kovarn(dir.path(), "quit\r", {"--screen", "no/such/folder/screen.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot write no/such/folder/screen.txt"), std::string::npos);
}

}  // namespace
}  // namespace kovarn::testing
