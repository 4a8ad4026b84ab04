// The inventory store on the file inv: exact bytes after additions and removals, the atomic
// rewrite, comment lines, the empty first line and the Ctrl-Z rule.
#include "interpreter/inventory.h"

#include <gtest/gtest.h>

#include "play_session.h"

namespace kovarn::testing {
namespace {

TEST(Inventory, AddsLinesWithCrLfAndFindsThemExactly) {
  PlaySession session;
  session.write("inv", "\r\n");
  EXPECT_TRUE(has_item(""));  // the empty first line
  EXPECT_FALSE(has_item("key"));
  add_item("key");
  add_item("lamp");
  EXPECT_EQ(session.read("inv"), "\r\nkey\r\nlamp\r\n");
  EXPECT_TRUE(has_item("key"));
  EXPECT_FALSE(has_item("Key"));
  EXPECT_FALSE(has_item("key "));
  EXPECT_FALSE(has_item("ke"));
}

TEST(Inventory, RemovesEveryEqualLineAtomically) {
  PlaySession session;
  session.write("inv", "\r\nkey\r\nlamp\r\nkey\r\n");
  remove_item("key");
  EXPECT_EQ(session.read("inv"), "\r\nlamp\r\n");
  EXPECT_FALSE(session.exists("tmpinv"));
  remove_item("ring");  // not held: the same lines are written again
  EXPECT_EQ(session.read("inv"), "\r\nlamp\r\n");
  EXPECT_FALSE(session.exists("tmpinv"));
  remove_item("");  // the empty first line goes too
  EXPECT_EQ(session.read("inv"), "lamp\r\n");
  EXPECT_FALSE(has_item(""));
}

TEST(Inventory, CommentLinesAreWrittenButNeverFoundAndDroppedByARemoval) {
  PlaySession session;
  session.write("inv", "\r\n");
  add_item("#gem");
  add_item("ring");
  EXPECT_EQ(session.read("inv"), "\r\n#gem\r\nring\r\n");
  EXPECT_FALSE(has_item("#gem"));
  remove_item("ring");
  EXPECT_EQ(session.read("inv"), "\r\n");

  session.write("inv", "\r\nring\r\n#gem\r\n#gem");
  EXPECT_FALSE(has_item("lamp"));  // ends in comment lines: no hang, false
  EXPECT_TRUE(has_item("ring"));
}

TEST(Inventory, HiddenItemsAreItemsLikeAnyOther) {
  PlaySession session;
  session.write("inv", "\r\n");
  add_item("$opened");
  EXPECT_TRUE(has_item("$opened"));
  remove_item("$opened");
  EXPECT_FALSE(has_item("$opened"));
}

TEST(Inventory, AMissingFileIsCreatedByAnAdditionAndLeftAloneOtherwise) {
  PlaySession session;
  EXPECT_FALSE(has_item(""));
  remove_item("key");
  EXPECT_FALSE(session.exists("inv"));
  EXPECT_FALSE(session.exists("tmpinv"));
  add_item("key");
  EXPECT_EQ(session.read("inv"), "key\r\n");
}

TEST(Inventory, AnAdditionStartsAtACtrlZWithinTheLast128Bytes) {
  struct Case {
    std::string before, after;
  };
  const std::string far_text(200, 'x');
  const Case cases[] = {
      {"\r\nkey\r\n\x1a", "\r\nkey\r\nlamp\r\n"},
      {"\r\nkey\r\n\x1a\x1a junk", "\r\nkey\r\nlamp\r\n"},
      {"\r\n\x1a" + far_text, "\r\n\x1a" + far_text + "lamp\r\n"},  // too far back: appended
      {"\r\n" + far_text + "\x1a" + std::string(127, 'y'), "\r\n" + far_text + "lamp\r\n"},
  };
  for (const Case& c : cases) {
    PlaySession session;
    session.write("inv", c.before);
    add_item("lamp");
    EXPECT_EQ(session.read("inv"), c.after);
  }
  PlaySession session;
  session.write("inv", "\r\nkey\r\n\x1a");
  add_item("lamp");
  EXPECT_TRUE(has_item("lamp"));
}

TEST(Inventory, AFileThatCannotBeReadChangesNothing) {
  PlaySession session;
  std::filesystem::create_directory(session.dir() / "inv");
  add_item("key");
  remove_item("key");
  EXPECT_FALSE(has_item("key"));
  EXPECT_TRUE(std::filesystem::is_directory(session.dir() / "inv"));
  EXPECT_FALSE(session.exists("tmpinv"));
}

}  // namespace
}  // namespace kovarn::testing
