// The file stores a game context reads and writes its files through: in memory (nothing on a
// disk), and the game read in place with every write kept in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_store.h"
#include "files/line_file.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// The store is handed paths under a real temporary folder, so the check at the end can show that
// neither the script nor the inventory was written there.
TEST(MemoryStore, HoldsFilesAndTheWorkingFilesWithoutADisk) {
  TempDir dir;
  MemoryStore store;
  store.put(dir / "./game/act.vor", "@HELP\r\nSAY Hi\r\nEND\r\n");
  std::optional<ScriptFile> file =
      store.open_script(dir / "./game/act.vor", ScriptFile::Links::followed);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->read_line(), "@HELP");
  EXPECT_FALSE(store.open_script(dir / "./game/int.vor", ScriptFile::Links::followed));

  // LineFile gets the store as its third argument, so replace, append and remove change the
  // store's copy rather than a file on disk.
  LineFile inventory(dir / "inv", dir / "tmpinv", store);
  ASSERT_TRUE(inventory.replace("\r\n"));
  // Taken after replace and before append, so a differing stamp below can only come from the
  // append.
  const std::optional<FileStamp> before = store.stamp(dir / "inv");
  ASSERT_TRUE(inventory.append("key\r\n"));
  EXPECT_NE(store.stamp(dir / "inv"), before);  // a kept reader sees the change
  EXPECT_EQ(*store.find(dir / "inv"), "\r\nkey\r\n");
  // The bytes "\r\nkey\r\n" split into an empty line and "key"; the closing "\r\n" ends the last
  // line and starts no third one.
  EXPECT_EQ(inventory.lines(), (std::vector<std::string>{"", "key"}));
  inventory.remove();
  EXPECT_EQ(store.find(dir / "inv"), nullptr);
  EXPECT_TRUE(fs::is_empty(dir.path()));  // nothing reached the disk
}

// Copies of a store share the files put before share(); each copy's writes stay its own.
TEST(MemoryStore, CopiesShareTheGameAndWriteTheirOwnFiles) {
  MemoryStore base;
  base.put("/g/act.vor", "@HELP\r\n");
  base.put("/inv", "\r\n");
  base.share();
  MemoryStore one = base, two = base;
  ASSERT_TRUE(one.append("/inv", "key\r\n"));
  // Files are found by their whole path: "/act.vor" was not put, although "/g/act.vor" has the
  // same file name, so there is nothing to remove.
  ASSERT_FALSE(two.remove("/act.vor"));
  ASSERT_TRUE(two.remove("/g/act.vor"));
  EXPECT_EQ(*one.find("/inv"), "\r\nkey\r\n");
  EXPECT_EQ(*two.find("/inv"), "\r\n");
  EXPECT_EQ(*base.find("/inv"), "\r\n");
  EXPECT_EQ(two.find("/g/act.vor"), nullptr);
  EXPECT_FALSE(two.stamp("/g/act.vor"));
  EXPECT_EQ(*one.find("/g/act.vor"), "@HELP\r\n");
  // Replacing a path this copy has removed brings it back for this copy alone, and its stamp then
  // differs from the one the other copy still holds.
  ASSERT_TRUE(two.replace("/g/act.vor", "/g/tmp", "@WAIT\r\n", Durability::unflushed));
  EXPECT_EQ(*two.find("/g/act.vor"), "@WAIT\r\n");
  EXPECT_NE(one.stamp("/g/act.vor"), two.stamp("/g/act.vor"));
}

TEST(OverlayStore, ReadsTheGameInPlaceAndWritesInTheScratchFolder) {
  TempDir game, scratch;
  write_file(game / "int.vor", "[KOVARN]\r\n");
  write_file(game / "act.vor", "in place\r\n");
  fs::create_directories(scratch / "cave");
  write_file(scratch / "cave" / "act.vor", "scratch\r\n");
  OverlayStore store;
  // Reads under scratch/cave fall back to the game folder when scratch has no such file: int.vor
  // comes from the game, while act.vor, present in both, comes from scratch.
  store.read_in_place(scratch / "cave", game.path());

  struct Case {
    const char* name;
    const char* first_line;
  } cases[] = {{"int.vor", "[KOVARN]"}, {"act.vor", "scratch"}};
  // The "./cave" spelling differs from the "cave" given to read_in_place, and the store must match
  // the two.
  for (const Case& c : cases) {
    std::optional<ScriptFile> file =
        store.open_script(scratch.path() / "./cave" / c.name, ScriptFile::Links::followed);
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(file->read_line(), c.first_line) << c.name;
  }
  EXPECT_TRUE(store.stamp(scratch / "cave" / "int.vor"));
  EXPECT_FALSE(store.open_script(scratch / "elsewhere", ScriptFile::Links::followed));

  LineFile timers(scratch / "tim", scratch / "tmptim", store);
  ASSERT_TRUE(timers.replace("05 X\r\n"));
  EXPECT_EQ(read_file(scratch / "tim"), "05 X\r\n");
  EXPECT_FALSE(fs::exists(game / "tim"));
}

}  // namespace
}  // namespace kovarn
