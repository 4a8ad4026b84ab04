// One rule for blanks before a statement, END or label: check reports exactly the lines that
// check --fix mends, and after the mend check reports them no more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/check/check.h"
#include "author/check/fix.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

struct Indented {
  std::string line;
  bool mended;  // a statement, END or label the blanks keep from column 1
};

// Findings at act.vor's line 3, where the planted line stands, that say --fix removes blanks.
bool reported(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    if (finding.line == 3 && finding.file.ends_with("act.vor") &&
        finding.message.find("(check --fix removes them)") != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(IndentRule, CheckReportsWhatFixMends) {
  const std::vector<Indented> lines = {
      {"\tSAY hello", true},      {"  say lower case", true}, {"   SAYING", true},
      {"  @LOOK", true},          {"\t&BOMB", true},          {" \tEND", true},
      {"  END of it", false},     {"  free text", false},     {"\t", false},
      {"SAY in column 1", false}, {"  #comment", false},
  };
  for (const Indented& planted : lines) {
    SCOPED_TRACE(planted.line);
    TempDir dir;
    write_file(dir / "g/int.vor", "[KOVARN]\r\nG\r\nhall\r\n\r\n10\r\n");
    write_file(dir / "g/rooms/hall.rm",
               "[KOVARN ROOM]\r\nHall\r\n&DESC\r\nA hall.\r\n%H\r\n[ACTION]\r\n");
    const std::string act = "@DO\r\nSAY one\r\n" + planted.line + "\r\nEND\r\n";
    write_file(dir / "g/act.vor", act);

    EXPECT_EQ(reported(check_folder(dir / "g")), planted.mended);
    const FixResult fixed = fix_game(read_game(dir / "g"));
    EXPECT_TRUE(fixed.failures.empty());
    EXPECT_EQ(read_file(dir / "g/act.vor") != act, planted.mended);
    EXPECT_FALSE(reported(check_folder(dir / "g")));
  }
}

}  // namespace
}  // namespace kovarn::author
