// The folder test and record play a game in: only what kovarn writes is there (the savegames
// copied, no link followed), the game is read in place, and the folder goes when it is done.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "author/replay/play_folder.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

TEST(PlayFolder, HoldsOnlyTheSavegamesAndFollowsNoLink) {
  TempDir base;
  const fs::path game = base / "cave";
  fs::create_directories(game / "saves");
  fs::create_directories(game / "rooms");
  write_file(game / "int.vor", "[KOVARN]\r\n");
  write_file(game / "rooms" / "hall.rm", "[KOVARN ROOM]\r\n");
  write_file(game / "saves" / "A.sav", "hall\r\n");
  write_file(base / "secret", "not the game's\r\n");
  fs::create_symlink(base / "secret", game / "saves" / "B.sav");
  write_file(base / "welcome2.gfx", "");

  std::string problem;
  fs::path root;
  {
    std::unique_ptr<author::PlayFolder> folder =
        author::PlayFolder::make(game, base / "welcome2.gfx", "kovarn-store-test-", problem);
    ASSERT_TRUE(folder) << problem;
    root = folder->root();
    EXPECT_EQ(folder->name(), "cave");
    EXPECT_EQ(read_file(root / "cave" / "saves" / "A.sav"), "hall\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "cave" / "saves" / "B.sav")));
    EXPECT_FALSE(fs::exists(root / "cave" / "rooms"));  // read in place, not copied
    EXPECT_FALSE(fs::exists(root / "cave" / "int.vor"));
    EXPECT_TRUE(
        folder->files().open_script(root / "./cave/rooms/hall.rm", ScriptFile::Links::followed));
    EXPECT_TRUE(folder->files().stamp(root / "welcome2.gfx"));
  }
  EXPECT_FALSE(fs::exists(root));  // removed with everything in it
  EXPECT_EQ(read_file(base / "secret"), "not the game's\r\n");
}

}  // namespace
}  // namespace kovarn
