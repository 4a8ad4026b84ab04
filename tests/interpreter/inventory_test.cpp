// The inventory store on the file inv: exact bytes after additions and removals, the atomic
// rewrite, comment lines, the empty first line and the Ctrl-Z rule.
#include "interpreter/inventory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_writes.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

// The inventory `inv` of a fresh folder, holding the given text (nothing is written when it is
// empty).
struct InventoryFolder {
  // An empty text leaves inv missing, which is a different case from a fresh inventory holding
  // "\r\n".
  explicit InventoryFolder(const std::string& text = "") {
    if (!text.empty()) {
      EXPECT_TRUE(inv.replace(text));
    }
  }
  std::string read(const std::string& name) const { return read_file(dir / name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
  // It must stay declared before inv: members are initialised in the order of their declaration,
  // and the paths of inv are built from dir.
  TempDir dir;
  // The second path is the temporary file that a rewrite goes through. The tests check that it
  // does not stay behind.
  LineFile inv{dir / "inv", dir / "tmpinv"};
};

// An item is a whole line compared byte by byte, so another case, a trailing blank or only the
// start of a name does not match.
TEST(Inventory, AddsLinesWithCrLfAndFindsThemExactly) {
  InventoryFolder session("\r\n");
  EXPECT_TRUE(has_item(session.inv, ""));  // the empty first line
  EXPECT_FALSE(has_item(session.inv, "key"));
  add_item(session.inv, "key");
  add_item(session.inv, "lamp");
  EXPECT_EQ(session.read("inv"), "\r\nkey\r\nlamp\r\n");
  EXPECT_TRUE(has_item(session.inv, "key"));
  EXPECT_FALSE(has_item(session.inv, "Key"));
  EXPECT_FALSE(has_item(session.inv, "key "));
  EXPECT_FALSE(has_item(session.inv, "ke"));
}

TEST(Inventory, RemovesEveryEqualLineAtomically) {
  InventoryFolder session("\r\nkey\r\nlamp\r\nkey\r\n");
  remove_item(session.inv, "key");
  EXPECT_EQ(session.read("inv"), "\r\nlamp\r\n");
  EXPECT_FALSE(session.exists("tmpinv"));
  // The bytes alone could not show a rewrite with the same content, so the file's stamp is
  // compared as well.
  const auto before = file_stamp(session.dir / "inv");
  remove_item(session.inv, "ring");  // not held: nothing changes, nothing is written
  EXPECT_EQ(session.read("inv"), "\r\nlamp\r\n");
  EXPECT_EQ(file_stamp(session.dir / "inv"), before);
  EXPECT_FALSE(session.exists("tmpinv"));
  remove_item(session.inv, "");  // the empty first line goes too
  EXPECT_EQ(session.read("inv"), "lamp\r\n");
  EXPECT_FALSE(has_item(session.inv, ""));
}

// Adding does not look at the "#", but reading skips such a line. A removal writes back only the
// lines it has read, so taking out "ring" loses "#gem" along with it.
TEST(Inventory, CommentLinesAreWrittenButNeverFoundAndDroppedByARemoval) {
  InventoryFolder session("\r\n");
  add_item(session.inv, "#gem");
  add_item(session.inv, "ring");
  EXPECT_EQ(session.read("inv"), "\r\n#gem\r\nring\r\n");
  EXPECT_FALSE(has_item(session.inv, "#gem"));
  remove_item(session.inv, "ring");
  EXPECT_EQ(session.read("inv"), "\r\n");

  // The last line has no line end, so the search for "lamp" has to stop at the end of the file
  // while it is skipping comments.
  ASSERT_TRUE(session.inv.replace("\r\nring\r\n#gem\r\n#gem"));
  EXPECT_FALSE(has_item(session.inv, "lamp"));  // ends in comment lines: no hang, false
  EXPECT_TRUE(has_item(session.inv, "ring"));
}

// The "$" matters only to the listing. Here such a name is added, found and removed by the same
// rules as the rest.
TEST(Inventory, HiddenItemsAreItemsLikeAnyOther) {
  InventoryFolder session("\r\n");
  add_item(session.inv, "$opened");
  EXPECT_TRUE(has_item(session.inv, "$opened"));
  remove_item(session.inv, "$opened");
  EXPECT_FALSE(has_item(session.inv, "$opened"));
}

// Without a file there is no empty first line, so even the empty item is not held. An addition
// creates the file with just its own line and does not put an empty one in front.
TEST(Inventory, AMissingFileIsCreatedByAnAdditionAndLeftAloneOtherwise) {
  InventoryFolder session;
  EXPECT_FALSE(has_item(session.inv, ""));
  remove_item(session.inv, "key");
  EXPECT_FALSE(session.exists("inv"));
  EXPECT_FALSE(session.exists("tmpinv"));
  add_item(session.inv, "key");
  EXPECT_EQ(session.read("inv"), "key\r\n");
}

// A Ctrl-Z near the end marks where the text stops, so the new line overwrites it and whatever
// follows. In the last row the Ctrl-Z and 127 more bytes make exactly 128, just within reach. In
// the third row 200 bytes follow it, so it stays and the item goes to the very end.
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
    InventoryFolder session(c.before);
    add_item(session.inv, "lamp");
    EXPECT_EQ(session.read("inv"), c.after);
  }
  // Reading stops at a Ctrl-Z, so the item can be found again only because it replaced the mark
  // instead of following it.
  InventoryFolder session("\r\nkey\r\n\x1a");
  add_item(session.inv, "lamp");
  EXPECT_TRUE(has_item(session.inv, "lamp"));
}

// With a folder in place of the file, each call must come back without an exception, leave the
// folder as it is and leave no temporary file.
TEST(Inventory, AFileThatCannotBeReadChangesNothing) {
  InventoryFolder session;
  std::filesystem::create_directory(session.dir / "inv");
  add_item(session.inv, "key");
  remove_item(session.inv, "key");
  EXPECT_FALSE(has_item(session.inv, "key"));
  EXPECT_TRUE(std::filesystem::is_directory(session.dir / "inv"));
  EXPECT_FALSE(session.exists("tmpinv"));
}

}  // namespace
}  // namespace kovarn::testing
