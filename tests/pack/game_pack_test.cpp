// Game packs: files packed and unpacked come back byte for byte; damaged packs and paths
// that could lead out of the folder are refused; writing leaves unchanged files alone.
#include "pack/game_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(GamePack, FolderPackedAndWrittenBackIsTheSame) {
  TempDir from;
  from.copy_fixture("play_tower");
  // The length 5 is needed because the string starts with a zero byte; without it std::string
  // would stop there and be empty.
  write_file(from / "tower/gfx/binary.gfx", std::string("\0\r\n\x1a\xff", 5));
  std::vector<PackedFile> files;
  for (const char* file : {"tower/act.vor", "tower/gfx/binary.gfx", "tower/gfx/gate.gfx",
                           "tower/int.vor", "tower/rooms/gate.rm", "welcome2.gfx"}) {
    files.push_back({file, read_file(from / file)});
  }
  // A folder is an entry with no bytes and the flag set, which lets an empty folder survive
  // packing.
  files.push_back({"tower/saves", "", true});

  std::optional<std::vector<PackedFile>> unpacked = unpack_files(pack_files(files));
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(*unpacked, files);

  TempDir to;
  EXPECT_TRUE(write_files(*unpacked, to.path()).empty());
  for (const PackedFile& file : files) {
    if (file.folder) continue;
    EXPECT_EQ(read_file(to / file.path), read_file(from / file.path)) << file.path;
  }
  EXPECT_TRUE(fs::is_directory(to / "tower/saves"));
  // A pack of no files is valid and gives an empty list, not a refusal.
  EXPECT_EQ(unpack_files(pack_files({})), std::vector<PackedFile>{});
}

TEST(GamePack, WritingKeepsFilesThatAlreadyHoldTheSameBytes) {
  TempDir root;
  write_file(root / "same", "kept");
  write_file(root / "changed", "old");
  // The time is set an hour back so that a rewrite of "same", even with equal bytes, would show as
  // a newer time.
  const auto same_time = fs::last_write_time(root / "same") - std::chrono::hours(1);
  fs::last_write_time(root / "same", same_time);
  EXPECT_TRUE(
      write_files({{"same", "kept"}, {"changed", "new"}, {"a/b/c", "deep"}}, root.path()).empty());
  EXPECT_EQ(fs::last_write_time(root / "same"), same_time);
  EXPECT_EQ(read_file(root / "changed"), "new");
  EXPECT_EQ(read_file(root / "a/b/c"), "deep");
  // No "changed.new" may be left beside the replaced file.
  EXPECT_FALSE(fs::exists(root / "changed.new"));
}

TEST(GamePack, DamagedPacksAreRefused) {
  const std::string good = pack_files({{"a", "xyz"}, {"b/c", ""}});
  // The undamaged pack has to be accepted first, or the refusals below would prove nothing.
  ASSERT_TRUE(unpack_files(good));
  // Each entry is a decimal size, one space, a path and a line end, then that many bytes. "3 a"
  // followed by "xy" promises three bytes and holds two; the long row of nines has to fail as a
  // number too large, not wrap round to a small size.
  const std::string damaged[] = {
      "",
      "KOVARN PACK 2\n",
      good.substr(0, good.size() - 1),  // the last file cut short
      "KOVARN PACK 1\n3 a\nxy",
      "KOVARN PACK 1\n3a\nxyz",
      "KOVARN PACK 1\nx a\nxyz",
      "KOVARN PACK 1\n-1 a\n",
      "KOVARN PACK 1\n99999999999999999999999 a\n",
      "KOVARN PACK 1\n3 a",
      "KOVARN PACK 1\n1 a/\nx",  // a folder has no bytes
  };
  for (const std::string& pack : damaged) EXPECT_FALSE(unpack_files(pack)) << pack;
}

TEST(GamePack, OnlyPlainRelativePathsArePacked) {
  for (const char* path : {"a", "lighthouse/rooms/hall.rm", "saves/x.sav", "a b/c~d.e"}) {
    EXPECT_TRUE(safe_pack_path(path)) << path;
    EXPECT_TRUE(unpack_files(pack_files({{path, "x"}}))) << path;
  }
  // Refused are absolute paths, "." and ".." parts, empty parts, backslashes, colons and control
  // characters. "a/./b" would stay inside the folder and is refused all the same.
  for (const char* path : {"", "/etc/passwd", "../x", "a/../../x", "a/./b", "a//b", "a/", ".",
                           "a\\b", "c:x", "a\tb", "a\x7f"}) {
    EXPECT_FALSE(safe_pack_path(path)) << path;
    // pack_files still returns a pack for such a path, so unpacking has to make the check itself
    // and not rely on whoever packed the files.
    EXPECT_FALSE(unpack_files(pack_files({{path, "x"}}))) << path;
  }
}

}  // namespace
}  // namespace kovarn
