// kovarn plays only what the game folder rule allows: a GOTO, %P, %D, LOADDRAW or starting room
// whose name leads out of the game folder or cannot be published is a missing room or picture,
// and a game file that is a link out of the folder counts as missing, even where the file it
// would reach exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::string_view outside_room = "[KOVARN ROOM]\r\nOutside\r\n&DESC\r\nESCAPED\r\n%H\r\n";
constexpr std::string_view outside_picture = "300 120 301 120 015\r\n";

class GameFolderRule : public ::testing::Test {
 protected:
  GameFolderRule() {
    dir.copy_fixture("save_cave");
    // Where the names below would lead if they were followed: all of it a valid game.
    write_file(dir / "outside.rm", outside_room);
    write_file(dir / "outside.gfx", outside_picture);
    write_file(beside / "room.rm", outside_room);
    write_file(beside / "pic.gfx", outside_picture);
    write_file(beside / "act.vor", "@DANCE\r\nSAY ESCAPED\r\nEND\r\n");
    write_file(beside / "int.vor", "[KOVARN]\r\nOut\r\ncave\r\n\r\n100\r\n");
  }
  fs::path rooms() const { return dir / "cave" / "rooms"; }
  // The cave's room with one more block, @GO, holding line.
  void add_block(const std::string& line) const {
    write_file(rooms() / "cave.rm",
               read_file(rooms() / "cave.rm") + "@GO\r\n" + line + "\r\nEND\r\n");
  }
  RunResult play(const std::vector<std::string>& commands) const {
    std::string keys = "cave\rx";
    for (const std::string& command : commands) keys += command + "\r";
    return run_kovarn(dir.path(), keys + "quit\r", {}, 20);
  }
  TempDir dir, beside;
};

TEST_F(GameFolderRule, NamesLeadingOutOfTheFolderOrUnpublishableAreMissingRoomsAndPictures) {
  // Every name here has a file where kovarn would once have found it.
  for (const std::string name : {"a:b", "a\\b", "tab\there"}) {
    write_file(rooms() / (name + ".rm"), outside_room);
    write_file(dir / "cave" / "gfx" / (name + ".gfx"), outside_picture);
  }
  struct Case {
    std::string line;
    std::string end;
  };
  const Case cases[] = {
      {"GOTO ../../outside", "Room ../../outside not found.\n"},
      {"GOTO a:b", "Room a:b not found.\n"},
      {"GOTO a\\b", "Room a\\b not found.\n"},
      {"GOTO tab\there", "Room tab\there not found.\n"},
      {"GOTO " + (beside / "room").string(),
       "Room " + (beside / "room").string() + " not found.\n"},
      {"LOADDRAW ../../outside", "Graphic ./cave/gfx/../../outside not found.\n"},
      {"LOADDRAW a:b", "Graphic ./cave/gfx/a:b not found.\n"},
      {"LOADDRAW " + (beside / "pic").string(),
       "Graphic ./cave/gfx/" + (beside / "pic").string() + " not found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    dir.copy_fixture("save_cave");
    add_block(c.line);
    const RunResult run = play({"go"});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(run.transcript.ends_with("> go\n" + c.end)) << run.transcript;
    EXPECT_EQ(run.transcript.find("ESCAPED"), std::string::npos);
  }
}

TEST_F(GameFolderRule, DescriptionDirectivesAndTheStartingRoomFollowTheSameRule) {
  struct Case {
    const char* what;
    std::string file, content;
    std::vector<std::string> commands;
    std::string end;
  };
  const Case cases[] = {
      {"%P",
       "cave/rooms/hall.rm",
       "[KOVARN ROOM]\r\nGreat Hall\r\n&DESC\r\nA hall.\r\n%P ../../outside\r\n%H\r\n",
       {"east", "k"},
       "Press any key...\nRoom ../../outside not found.\n"},
      {"%D",
       "cave/rooms/hall.rm",
       "[KOVARN ROOM]\r\nGreat Hall\r\n&DESC\r\n%D ../../outside\r\n%H\r\n",
       {"east"},
       "Graphic ./cave/gfx/../../outside not found.\n"},
      {"starting room",
       "cave/int.vor",
       "[KOVARN]\r\nCave\r\n../../outside\r\n\r\n100\r\n",
       {},
       "Room ../../outside not found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.copy_fixture("save_cave");
    write_file(dir / c.file, c.content);
    const RunResult run = play(c.commands);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(run.transcript.ends_with(c.end)) << run.transcript;
    EXPECT_EQ(run.transcript.find("ESCAPED"), std::string::npos);
  }
}

TEST_F(GameFolderRule, GameFilesThatAreLinksOutOfTheFolderAreMissing) {
  struct Case {
    std::string file;
    fs::path target;
    std::vector<std::string> commands;
    int status;
    std::string end;
  };
  const Case cases[] = {
      {"cave/rooms/hall.rm", beside / "room.rm", {"east"}, 1, "Room hall not found.\n"},
      {"cave/gfx/cave.gfx", beside / "pic.gfx", {}, 1, "Graphic ./cave/gfx/cave not found.\n"},
      {"cave/int.vor", beside / "int.vor", {}, 1, "Game cave not found.\n"},
      {"cave/act.vor",
       beside / "act.vor",
       {"dance"},
       0,
       "I don`t know what `DANCE` means.\n\n> quit\n"},
      // A link through a folder is followed no further than one to the file itself.
      {"cave/gfx", beside.path(), {}, 1, "Graphic ./cave/gfx/cave not found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.copy_fixture("save_cave");
    if (c.file == "cave/gfx") write_file(beside / "cave.gfx", outside_picture);
    fs::remove_all(dir / c.file);
    fs::create_symlink(c.target, dir / c.file);
    const RunResult run = play(c.commands);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(run.transcript.ends_with(c.end)) << run.transcript;
    EXPECT_EQ(run.transcript.find("ESCAPED"), std::string::npos);
    fs::remove(dir / c.file);
  }
}

TEST_F(GameFolderRule, LinksInsideTheFolderToItsOwnFilesAreFollowed) {
  fs::remove(rooms() / "hall.rm");
  fs::create_symlink("hall, east.rm", rooms() / "hall.rm");
  fs::create_directory(dir / "cave" / "pictures");
  fs::rename(dir / "cave" / "gfx" / "cave.gfx", dir / "cave" / "pictures" / "cave.gfx");
  fs::create_symlink("../pictures/cave.gfx", dir / "cave" / "gfx" / "cave.gfx");
  const RunResult run = play({"east"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("You are in a dark cave."), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("You are in the east end of the hall."), std::string::npos)
      << run.transcript;
}

}  // namespace
}  // namespace kovarn::testing
