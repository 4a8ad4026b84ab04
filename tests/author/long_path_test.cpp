// Every subcommand given a path with a name over the system's limit (255 bytes), as its game, its
// input or its output, ends with status 1 and a message naming what failed, never with an
// uncaught failure of the system (an abort, status 134).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn::author {
namespace {

using kovarn::testing::contains;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::TempDir;

struct LongPathCase {
  std::vector<std::string> args;  // "LONG" stands for the long name
  std::string says;               // what the output says, the long name written LONG
};

TEST(LongPath, EverySubcommandEndsCleanly) {
  const std::string no_folder = ": no such game folder (File name too long)";
  const std::vector<LongPathCase> cases = {
      {{"check", "LONG"}, "kovarn-author check: LONG" + no_folder},
      {{"check", "--fix", "LONG"}, "kovarn-author check: LONG" + no_folder},
      {{"check", "cove/LONG"}, "kovarn-author check: cove/LONG" + no_folder},
      {{"map", "LONG"}, "kovarn-author map: LONG" + no_folder},
      {{"map", "cove", "--svg", "LONG.svg"}, "kovarn-author map: cannot draw LONG.svg"},
      {{"explore", "LONG"}, "kovarn-author explore: LONG" + no_folder},
      {{"explore", "cove", "--write-walkthrough", "LONG.txt"},
       "kovarn-author explore: cannot write LONG.txt"},
      {{"record", "LONG", "out.txt"}, "kovarn-author record: LONG" + no_folder},
      {{"record", "cove", "LONG/out.txt"}, "kovarn-author record: cannot write LONG/out.txt"},
      {{"test", "LONG"}, "kovarn-author test: LONG: no such walkthrough or folder"},
      {{"test", "--game", "LONG", "cove/tests"}, "cove/tests/cove_win.txt: LONG" + no_folder},
      {{"test", "cove/tests", "--coverage-lcov", "LONG"},
       "kovarn-author test: cannot write LONG: File name too long"},
      {{"pictures", "LONG", "out.png"}, "kovarn-author pictures: LONG" + no_folder},
      {{"pictures", "cove", "LONG.png"}, "kovarn-author: cannot write LONG.png"},
      {{"render", "LONG.gfx", "out.png"}, "kovarn-author render: LONG.gfx: not read"},
      {{"render", "cove/gfx/cave.gfx", "LONG.png"}, "kovarn-author: cannot write LONG.png"},
      {{"import", "LONG.png", "out.gfx"}, "kovarn-author import: cannot read LONG.png"},
      {{"new", "LONG"}, "kovarn-author new: cannot make LONG"},
      {{"publish", "LONG", "out"}, "LONG" + no_folder},
  };
  const std::string long_name(300, 'n');
  const auto with_long_name = [&](std::string text) {
    for (std::size_t at; (at = text.find("LONG")) != std::string::npos;) {
      text.replace(at, 4, long_name);
    }
    return text;
  };
  for (const LongPathCase& c : cases) {
    std::vector<std::string> args;
    std::string shown;
    for (const std::string& arg : c.args) {
      args.push_back(with_long_name(arg));
      shown += arg + " ";
    }
    SCOPED_TRACE(shown);
    TempDir dir;
    dir.copy_fixture("author_cove");
    const RunResult run = run_author(dir.path(), args);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(contains(run.errors + run.transcript, with_long_name(c.says)))
        << run.errors << run.transcript;
    EXPECT_FALSE(contains(run.errors, "terminate")) << run.errors;
  }
}

}  // namespace
}  // namespace kovarn::author
