// A savegame packed in one saves folder comes back whole in another; packs that hold anything
// but one savegame's three files are refused and write nothing.
#include "pack/savegame_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pack/game_pack.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Both tests work in real temporary folders and look at what is on disk, not only at what the
// calls return. The first packs from one TempDir and unpacks into another, so a file found in the
// second can only have come through the pack string. The second makes its packs with pack_files,
// because pack_savegame would not produce such packs, and gives each one a new folder so that
// leftovers of one cannot affect the next.
TEST(SavegamePack, MovesTheThreeFilesOfASavegame) {
  TempDir from;
  write_file(from / "keeper.sav", " 20 \r\ntower\r\n 7 \r\n");
  write_file(from / "keeper.inv", "\r\nmatches\r\n");
  write_file(from / "keeper.tim", "40 $SHIP1\r\n");
  write_file(from / "other.sav", "x");
  std::optional<std::string> pack = pack_savegame(from.path(), "keeper");
  ASSERT_TRUE(pack);
  TempDir to;
  EXPECT_EQ(unpack_savegame(*pack, to.path()), "keeper");
  for (const char* file : {"keeper.sav", "keeper.inv", "keeper.tim"}) {
    EXPECT_EQ(read_file(to / file), read_file(from / file)) << file;
  }
  EXPECT_FALSE(fs::exists(to / "other.sav"));
  EXPECT_FALSE(pack_savegame(from.path(), "other"));  // .inv and .tim missing
  EXPECT_FALSE(pack_savegame(from.path(), "../keeper"));
}

TEST(SavegamePack, RefusesPacksThatAreNoSavegame) {
  // After the text that is no pack at all, each entry differs from a good pack in one way: a
  // missing .tim, a second name b, a fourth file, names inside a folder, a.tim as a folder, and
  // nothing before the dots.
  const std::string refused[] = {
      "not a pack",
      pack_files({{"a.sav", "1"}, {"a.inv", "2"}}),
      pack_files({{"a.sav", "1"}, {"a.inv", "2"}, {"b.tim", "3"}}),
      pack_files({{"a.sav", "1"}, {"a.inv", "2"}, {"a.tim", "3"}, {"a.txt", "4"}}),
      pack_files({{"d/a.sav", "1"}, {"d/a.inv", "2"}, {"d/a.tim", "3"}}),
      pack_files({{"a.sav", "1"}, {"a.inv", "2"}, {"a.tim", "", true}}),
      pack_files({{".sav", "1"}, {".inv", "2"}, {".tim", "3"}}),
  };
  for (const std::string& pack : refused) {
    TempDir to;
    EXPECT_FALSE(unpack_savegame(pack, to.path())) << pack;
    EXPECT_TRUE(fs::is_empty(to.path())) << pack;
  }
}

}  // namespace
}  // namespace kovarn
