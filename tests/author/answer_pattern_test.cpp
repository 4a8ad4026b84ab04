// Walkthrough "~" patterns through kovarn-author test: matched by RE2 in time linear in the
// answer, a pattern that cannot be used failing at its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/support.h"

namespace kovarn::author {
namespace {

using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// The fixture game whose HELP answers one line of 20,000 characters, ABAB...
void plant_long_answer(const TempDir& dir) {
  dir.copy_fixture("author_cove");
  std::string actions = read_file(dir / "cove/act.vor");
  const std::string help = "SAY Try NORTH, SOUTH, TAKE LAMP, OPEN CHEST.";
  std::string line = "SAY ";
  for (int i = 0; i < 10000; ++i) line += "AB";
  actions.replace(actions.find(help), help.size(), line);
  write_file(dir / "cove/act.vor", actions);
}

TEST(AnswerPattern, LongAnswerLinesAreMatchedWithoutACrash) {
  TempDir dir;
  plant_long_answer(dir);
  const std::string start = "> cove\n+\n+\n> help\n";
  write_file(dir / "cove/tests/long.txt", start + "~ ^(A|B)*$\n~ ^(AB)+$\n> quit\nexit 0\n");
  RunResult run = run_author(dir.path(), {"test", "cove/tests/long.txt"});
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript, "1 passed, 0 failed\n");

  // One that does not match is a failure at its line, the same in every other way.
  write_file(dir / "cove/tests/long.txt", start + "~ ^(A|B)*C$\n> quit\nexit 0\n");
  run = run_author(dir.path(), {"test", "cove/tests/long.txt"});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(
      run.transcript.starts_with("cove/tests/long.txt:5: the answer to \"> help\" (line "
                                 "4) does not match ~ ^(A|B)*C$"))
      << run.transcript.substr(0, 300);
}

// Patterns RE2 cannot use: a syntax error, a back-reference (RE2 refuses what cannot be matched
// in linear time), a repetition past its bound.
TEST(AnswerPattern, APatternThatCannotBeUsedFailsAtItsLine) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  struct Case {
    std::string pattern;
    std::string says;
  };
  const Case cases[] = {
      {"(unclosed",
       "cove/tests/bad.txt:2: not a regular expression RE2 can use: (unclosed "
       "(missing ): (unclosed)"},
      {"(a)\\1",
       "cove/tests/bad.txt:2: not a regular expression RE2 can use: (a)\\1 (invalid "
       "escape sequence: \\1)"},
      {"(a{100}){100}",
       "cove/tests/bad.txt:2: not a regular expression RE2 can use: (a{100}){100} (invalid "
       "repetition size: {100})"},
  };
  for (const Case& each : cases) {
    write_file(dir / "cove/tests/bad.txt", "> quit\n~ " + each.pattern + "\nexit 0\n");
    const RunResult run = run_author(dir.path(), {"test", "cove/tests/bad.txt"});
    EXPECT_EQ(run.status, 1) << each.pattern;
    EXPECT_NE(run.transcript.find(each.says), std::string::npos) << run.transcript;
  }
}

}  // namespace
}  // namespace kovarn::author
