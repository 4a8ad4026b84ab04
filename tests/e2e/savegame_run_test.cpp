// Savegames through the whole program: kept across runs of kovarn-run, refused names, and a
// save whose writes fail part-way (a file size limit, as on a full disk) while the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

// The keys that play the game "cave" through the commands and QUIT.
std::string keys(const std::vector<std::string>& commands) {
  return keys_playing("cave", commands);
}

// The transcript from the first occurrence of marker on; empty when it is missing.
std::string after(const std::string& transcript, const std::string& marker) {
  const std::size_t at = transcript.find(marker);
  return at == std::string::npos ? std::string() : transcript.substr(at + marker.size());
}

// A run folder with the game "cave": a dark cave with a lamp, a great hall to the east, a fuse
// timer, a gem "#gem", and the savegame OLD in its saves folder.
class SavegameRun : public ::testing::Test {
 protected:
  SavegameRun() { dir.copy_fixture("save_cave"); }
  std::string saved(const std::string& file) const {
    return read_file(dir / "cave" / "saves" / file);
  }
  TempDir dir;
};

TEST_F(SavegameRun, SavegameIsKeptAcrossRunsAndLoadedInTheNextOne) {
  RunResult first = run_kovarn(dir.path(), keys({"take lamp", "win points", "light fuse",
                                                 "take gem", "inv", "SAVE MINE", "east"}));
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_TRUE(after(first.transcript, "> SAVE MINE\n").starts_with("\n> east\n"));  // silent
  EXPECT_EQ(saved("MINE.inv"), "\r\nlamp\r\n");
  EXPECT_EQ(saved("MINE.tim"), "06 BOMB\r\n");
  EXPECT_EQ(saved("MINE.sav"), " 7 \r\ncave\r\n 5 \r\n");

  RunResult second = run_kovarn(dir.path(), keys({"east", "load mine", "xyzzy", "inv"}));
  ASSERT_EQ(second.status, 0) << second.errors;
  const std::string loaded = after(second.transcript, "> load mine\n");
  EXPECT_NE(loaded.find(" Dark Cave"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("| 7/100 \nYou are in a dark cave.\n\n> xyzzy\n"), std::string::npos)
      << loaded;
  EXPECT_NE(loaded.find("> xyzzy\nThe bomb goes off!\n"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("> inv\nYou are carrying: lamp.\n"), std::string::npos) << loaded;
}

TEST_F(SavegameRun, LoadOfAMissingOrRefusedNameSaysNotFoundAndWritesNothingOutside) {
  // The savegame that "../X" would reach from the saves folder.
  write_file(dir / "cave" / "X.inv", "\r\nstolen\r\n");
  write_file(dir / "cave" / "X.tim", "");
  write_file(dir / "cave" / "X.sav", " 99 \r\nhall\r\n 1 \r\n");
  const auto before = file_tree(dir.path());
  RunResult run = run_kovarn(dir.path(), keys({"SAVE ../../X", "LOAD ../X", "load nothing"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(after(run.transcript, "> SAVE ../../X\n"),
            "Savegame ../../X could not be saved: not a name a savegame can have.\n"
            "\n> LOAD ../X\nSavegame ../X not found.\n\n> load nothing\n"
            "Savegame NOTHING not found.\n\n> quit\n");
  EXPECT_EQ(file_tree(dir.path()), before);  // QUIT has removed inv and tim again
}

// A savegame whose room is gone cannot be restored: play goes on where it was.
TEST_F(SavegameRun, SavegameOfARoomThatIsGoneIsNotFoundAndPlayGoesOn) {
  write_file(dir / "cave" / "saves" / "GONE.inv", "\r\nvase\r\n");
  write_file(dir / "cave" / "saves" / "GONE.tim", "");
  write_file(dir / "cave" / "saves" / "GONE.sav", " 3 \r\nvault\r\n 9 \r\n");
  RunResult run = run_kovarn(dir.path(), keys({"load gone", "inv"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(after(run.transcript, "> load gone\n"),
            "Savegame GONE not found.\n\n> inv\nYou are carrying: Nothing.\n\n> quit\n");
}

TEST_F(SavegameRun, SaveThatFailsPartWayKeepsThePreviousSavegameAndPlayGoesOn) {
  RunResult first = run_kovarn(dir.path(), keys({"SAVE MINE"}));
  ASSERT_EQ(first.status, 0) << first.errors;
  const auto saves = file_tree(dir / "cave" / "saves");
  ASSERT_EQ(saves.at("MINE.sav"), " 0 \r\ncave\r\n 1 \r\n");

  RunResult second;
  {
    // Room for the working files, but not for the new record " 7 \r\ncave\r\n 2 \r\n".
    FileSizeLimit limit(8);
    second = run_kovarn(dir.path(), keys({"win points", "SAVE MINE", "look", "load mine", "inv"}));
  }
  ASSERT_EQ(second.status, 0) << second.errors;
  // The record could not be written whole, so the whole old savegame stays, no scratch file is
  // left, and the player is told.
  EXPECT_EQ(file_tree(dir / "cave" / "saves"), saves);
  const std::string rest = after(second.transcript, "> SAVE MINE\n");
  EXPECT_TRUE(rest.starts_with("Savegame MINE could not be saved: File too large.\n")) << rest;
  EXPECT_NE(rest.find("> look\nYou are in a dark cave.\nA brass lamp lies here.\n"),
            std::string::npos)
      << rest;
  EXPECT_NE(after(rest, "> load mine\n").find("| 0/100 \nYou are in a dark cave.\n"),
            std::string::npos)
      << rest;
  EXPECT_NE(rest.find("> inv\nYou are carrying: Nothing.\n"), std::string::npos) << rest;
}

}  // namespace
}  // namespace kovarn::testing
