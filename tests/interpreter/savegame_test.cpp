// Savegames in-process: the bytes of the three files SAVE writes, the restores LOAD makes of
// whole and damaged savegames, the record's field reads, names that are refused, writes that
// fail part-way, and SAVE and LOAD played through the command loop.
#include "interpreter/savegame.h"

#include "console/program_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "play_session.h"
#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using testing::file_tree;
using testing::FileSizeLimit;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A game "cave" with a saves folder, played in a temporary root folder that holds the working
// files inv and tim.
class Savegame : public ::testing::Test {
 protected:
  Savegame() {
    fs::create_directories(dir / "cave" / "saves");
    // The rooms the savegames of these tests name: a savegame loads only into a room file.
    for (const char* room : {"cave", "hall", "cellar", "room", "6", "", "hall, east", "vault"}) {
      write_file(dir / "cave" / "rooms" / (std::string(room) + ".rm"), "[KOVARN ROOM]\r\nRoom\r\n");
    }
    write_file(dir / "cave" / "rooms" / "plain.rm", "not a room\r\n");
    game.state.game_name = "cave";
    game.state.room_name = "cave";
    game.state.score = 7;
    game.state.steps = 12;
    EXPECT_TRUE(game.inventory.replace("\r\nlamp\r\n#gem\r\nkey\r\n"));
    EXPECT_TRUE(game.timers.replace("17 BOMB\r\n07 $CLOCK\r\n"));
  }

  std::string working(const char* name) const { return read_file(dir / name); }

  fs::path saves() const { return dir / "cave" / "saves"; }
  std::string transcript() const { return host.transcript_text(); }
  // Writes a savegame's files; an absent part is not written.
  void write_savegame(const std::string& name, const std::optional<std::string>& inv,
                      const std::optional<std::string>& tim,
                      const std::optional<std::string>& sav) const {
    if (inv) write_file(saves() / (name + ".inv"), *inv);
    if (tim) write_file(saves() / (name + ".tim"), *tim);
    if (sav) write_file(saves() / (name + ".sav"), *sav);
  }

  TempDir dir;
  ScriptedHost host;
  Console console{host};
  Game game{console, dir.path()};
};

TEST_F(Savegame, SaveWritesTheThreeFilesWithoutCommentLinesAndPrintsNothing) {
  save_game(game, "MINE");
  EXPECT_EQ(read_file(saves() / "MINE.inv"), "\r\nlamp\r\nkey\r\n");
  EXPECT_EQ(read_file(saves() / "MINE.tim"), "17 BOMB\r\n07 $CLOCK\r\n");
  EXPECT_EQ(read_file(saves() / "MINE.sav"), " 7 \r\ncave\r\n 12 \r\n");
  EXPECT_EQ(transcript(), "");
  // The working files and the game state stay as they were; no scratch file is left.
  EXPECT_EQ(working("inv"), "\r\nlamp\r\n#gem\r\nkey\r\n");
  EXPECT_EQ(working("tim"), "17 BOMB\r\n07 $CLOCK\r\n");
  EXPECT_EQ(game.state.score, 7);
  EXPECT_EQ(game.state.steps, 12);
  EXPECT_EQ(file_tree(saves()).size(), 3u);
}

TEST_F(Savegame, RecordHoldsTheNumberTextOfEachValueAndARoomNameWhole) {
  struct Case {
    std::int16_t score, steps;
    std::string room, record;
  };
  const Case cases[] = {
      // A name with a comma is quoted, so that it reads back whole.
      {-3, 0, "hall, east", "-3 \r\n\"hall, east\"\r\n 0 \r\n"},
      {0, -32768, "cave", " 0 \r\ncave\r\n-32768 \r\n"},
      {32767, 1, "", " 32767 \r\n\r\n 1 \r\n"},
  };
  for (const Case& c : cases) {
    game.state.score = c.score;
    game.state.steps = c.steps;
    game.state.room_name = c.room;
    save_game(game, "REC");
    EXPECT_EQ(read_file(saves() / "REC.sav"), c.record);
  }
}

TEST_F(Savegame, SaveOverwritesAnOldSavegameOfTheSameName) {
  write_savegame("MINE", "\r\nold\r\n", "99 OLD\r\n", " 1 \r\nhall\r\n 2 \r\n");
  save_game(game, "MINE");
  EXPECT_EQ(read_file(saves() / "MINE.inv"), "\r\nlamp\r\nkey\r\n");
  EXPECT_EQ(read_file(saves() / "MINE.tim"), "17 BOMB\r\n07 $CLOCK\r\n");
  EXPECT_EQ(read_file(saves() / "MINE.sav"), " 7 \r\ncave\r\n 12 \r\n");
}

TEST_F(Savegame, WorkingFilesNeverWrittenGiveEmptyCopies) {
  fs::remove(dir / "tim");
  fs::remove(dir / "inv");
  write_savegame("MINE", "\r\nold\r\n", "99 OLD\r\n", std::nullopt);
  ScriptedHost quiet;
  Console fresh{quiet};
  Game unplayed{fresh, dir.path()};
  unplayed.state = game.state;
  save_game(unplayed, "MINE");
  EXPECT_EQ(read_file(saves() / "MINE.inv"), "");
  EXPECT_EQ(read_file(saves() / "MINE.tim"), "");
  EXPECT_EQ(read_file(saves() / "MINE.sav"), " 7 \r\ncave\r\n 12 \r\n");
  EXPECT_FALSE(fs::exists(dir / "tim"));
}

TEST_F(Savegame, EmptyNameNamesFilesInsideTheSavesFolder) {
  save_game(game, "");
  EXPECT_EQ(read_file(saves() / ".sav"), " 7 \r\ncave\r\n 12 \r\n");
  EXPECT_EQ(file_tree(saves()).size(), 3u);
  game.state.score = 0;
  Outcome outcome = load_savegame(game, "");
  EXPECT_EQ(outcome.next, Outcome::Next::enter_room);
  EXPECT_EQ(game.state.score, 7);
}

TEST_F(Savegame, WithoutASavesFolderSaveSaysSoAndLoadReportsNotFound) {
  fs::remove_all(saves());
  const auto before = file_tree(dir.path());
  save_game(game, "MINE");
  EXPECT_EQ(file_tree(dir.path()), before);
  const std::string not_saved = "Savegame MINE could not be saved: No such file or directory.\n";
  EXPECT_EQ(transcript(), not_saved);
  EXPECT_EQ(load_savegame(game, "MINE").next, Outcome::Next::carry_on);
  EXPECT_EQ(transcript(), not_saved + "Savegame MINE not found.\n");
  EXPECT_EQ(file_tree(dir.path()), before);
}

TEST_F(Savegame, LoadRestoresTheFilesAndValuesAndGoesToTheSavedRoom) {
  write_savegame("MINE", "\r\nrope\r\n#note\r\n", "20 FLOOD\r\n", "-3 \r\nhall\r\n 40 \r\n");
  game.state.room_title = "Cave";
  Outcome outcome = load_savegame(game, "MINE");
  EXPECT_EQ(outcome.next, Outcome::Next::enter_room);
  EXPECT_EQ(outcome.room, "hall");
  EXPECT_EQ(working("inv"), "\r\nrope\r\n");
  EXPECT_EQ(working("tim"), "20 FLOOD\r\n");
  EXPECT_EQ(game.state.score, -3);
  EXPECT_EQ(game.state.room_name, "hall");
  EXPECT_EQ(game.state.steps, 40);
  EXPECT_EQ(transcript(), "");
  EXPECT_FALSE(fs::exists(dir / "tmpinv"));
  EXPECT_FALSE(fs::exists("tmptim"));
}

TEST_F(Savegame, SaveThenLoadBringsTheStateBack) {
  save_game(game, "MINE");
  ASSERT_TRUE(game.inventory.replace("\r\n"));
  ASSERT_TRUE(game.timers.replace(""));
  game.state.score = 0;
  game.state.steps = 30;
  game.state.room_name = "hall";
  EXPECT_EQ(load_savegame(game, "MINE").room, "cave");
  EXPECT_EQ(working("inv"), "\r\nlamp\r\nkey\r\n");  // the item #gem is lost in the copy
  EXPECT_EQ(working("tim"), "17 BOMB\r\n07 $CLOCK\r\n");
  EXPECT_EQ(game.state.score, 7);
  EXPECT_EQ(game.state.steps, 12);
}

// Each damaged savegame: one message, what was restored before the failure stays restored,
// no room change.
TEST_F(Savegame, ADamagedSavegameChangesNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> inv, tim, sav;
  };
  const std::string old_inv = "\r\nlamp\r\n#gem\r\nkey\r\n";
  const std::string old_tim = "17 BOMB\r\n07 $CLOCK\r\n";
  const Case cases[] = {
      {"never saved", std::nullopt, std::nullopt, std::nullopt},
      {"only the record", std::nullopt, "01 X\r\n", " 1 \r\nhall\r\n 2 \r\n"},
      {"timer copy missing", "\r\nrope\r\n", std::nullopt, " 1 \r\nhall\r\n 2 \r\n"},
      {"record missing", "\r\nrope\r\n", "05 X\r\n", std::nullopt},
      {"record empty", "\r\n", "", ""},
      {"record of blanks", "\r\n", "", "   "},
      {"score out of range", "\r\n", "", " 32768 \r\nhall\r\n 2 \r\n"},
      {"no room line", "\r\n", "", " 9 \r\n"},
      {"no steps line", "\r\n", "", " 9 \r\nhall\r\n"},
      {"steps out of range", "\r\n", "", " 9 \r\nhall\r\n-40000 \r\n"},
      {"steps in hex out of range", "\r\n", "", " 9 \r\nhall\r\n&H8000\r\n"},
      {"a room that is gone", "\r\n", "", " 9 \r\nnowhere\r\n 2 \r\n"},
      {"a room file that is no room", "\r\n", "", " 9 \r\nplain\r\n 2 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(saves());
    fs::create_directory(saves());
    game.state.score = 7;
    game.state.room_name = "cave";
    game.state.steps = 12;
    write_savegame("MINE", c.inv, c.tim, c.sav);
    ScriptedHost quiet;
    Console fresh{quiet};
    Game damaged{fresh, dir.path()};
    ASSERT_TRUE(damaged.inventory.replace(old_inv));
    ASSERT_TRUE(damaged.timers.replace(old_tim));
    damaged.state = game.state;
    Outcome outcome = load_savegame(damaged, "MINE");
    EXPECT_EQ(outcome.next, Outcome::Next::carry_on);
    EXPECT_EQ(quiet.transcript_text(), "Savegame MINE not found.\n");
    EXPECT_EQ(working("inv"), old_inv);
    EXPECT_EQ(working("tim"), old_tim);
    EXPECT_EQ(damaged.inventory.text(), old_inv);
    EXPECT_EQ(damaged.state.score, 7);
    EXPECT_EQ(damaged.state.room_name, "cave");
    EXPECT_EQ(damaged.state.steps, 12);
  }
}

// The record's fields as savegames read them: an integer field ends at a blank, a comma or a CR;
// a text field ends at a comma or a CR unless quoted.
TEST_F(Savegame, RecordFieldsAreReadAsIntegerTextInteger) {
  struct Case {
    std::string record;
    std::int16_t score;
    std::string room;
    std::int16_t steps;
  };
  const Case cases[] = {
      // The steps come from "east", and the third line is not read.
      {" 7 \r\nhall, east\r\n 12 \r\n", 7, "hall", 0},
      {" 7 \r\n\"hall, east\"  \r\n 12 \r\n", 7, "hall, east", 12},
      {" 2.5 \r\n  \t room  \r\n 3.5", 2, "room", 4},
      {"&H10,cellar,-7\r\n", 16, "cellar", -7},
      {"5x 6\r\nup\r\n1E2\r\n", 5, "6", 0},  // the field "5x" ends at the blank
      {" 1 \r\n\r\n 2 \r\n", 1, "", 2},
      {" 7 \r\n\n\thall\r\n 12 \r\n", 7, "hall", 12},  // a line feed and a tab before the room
      {"-32768 \r\nhall\r\n 32767 ", -32768, "hall", 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    write_savegame("F", "\r\n", "", c.record);
    Outcome outcome = load_savegame(game, "F");
    EXPECT_EQ(outcome.next, Outcome::Next::enter_room);
    EXPECT_EQ(outcome.room, c.room);
    EXPECT_EQ(game.state.score, c.score);
    EXPECT_EQ(game.state.room_name, c.room);
    EXPECT_EQ(game.state.steps, c.steps);
  }
  EXPECT_EQ(transcript(), "");
}

// Names that could reach outside the saves folder, or hold control characters: SAVE writes
// nothing anywhere, LOAD reports not found even when files stand where the name points.
TEST_F(Savegame, RefusedNamesAreNeitherWrittenNorRead) {
  const std::vector<std::string> names = {
      "../X", "../../X", "..",  "A/B", "/tmp/X", "A\\B", std::string("A\0B", 3),
      "A\tB", "\x1b",    "\x7f"};
  // A savegame where "../X" would lead from the saves folder.
  write_file(dir / "cave" / "X.inv", "\r\nstolen\r\n");
  write_file(dir / "cave" / "X.tim", "");
  write_file(dir / "cave" / "X.sav", " 99 \r\nvault\r\n 1 \r\n");
  const auto before = file_tree(dir.path());
  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    save_game(game, name);
    EXPECT_EQ(file_tree(dir.path()), before);
    ScriptedHost quiet;
    Console fresh{quiet};
    Game loading{fresh, dir.path()};
    loading.state = game.state;
    EXPECT_EQ(load_savegame(loading, name).next, Outcome::Next::carry_on);
    EXPECT_EQ(quiet.transcript_text(), "Savegame " + name + " not found.\n");
    EXPECT_EQ(loading.state.score, 7);
    EXPECT_EQ(file_tree(dir.path()), before);
  }
}

// A savegame is replaced whole or not at all: a write that fails part-way (here a file size
// limit, as on a full disk) leaves every file of the old savegame as it was, and says so.
TEST_F(Savegame, ASaveThatCannotBeWrittenWholeKeepsTheOldSavegameAndSaysWhy) {
  std::string many_items = "\r\n";
  for (int i = 0; i < 100; ++i) many_items += "item number " + std::to_string(i) + "\r\n";
  const std::string old_inv = "\r\nold\r\n", old_tim = "99 OLD\r\n";
  const std::string old_sav = " 1 \r\nhall\r\n 2 \r\n";
  for (const rlim_t limit_bytes : {rlim_t{6}, rlim_t{64}}) {
    SCOPED_TRACE(limit_bytes);
    ASSERT_TRUE(game.inventory.replace(many_items));
    write_savegame("MINE", old_inv, old_tim, old_sav);
    {
      FileSizeLimit limit(limit_bytes);
      save_game(game, "MINE");
    }
    EXPECT_EQ(read_file(saves() / "MINE.inv"), old_inv);
    EXPECT_EQ(read_file(saves() / "MINE.tim"), old_tim);
    EXPECT_EQ(read_file(saves() / "MINE.sav"), old_sav);
    EXPECT_EQ(file_tree(saves()).size(), 3u);  // no scratch file or marker left behind
  }
  const std::string said = "Savegame MINE could not be saved: File too large.\n";
  EXPECT_EQ(transcript(), said + said);
}

// A working file that cannot take the savegame's copy ends the program with every file whole.
TEST_F(Savegame, LoadThatCannotReplaceTheInventoryEndsTheProgramWithFilesWhole) {
  std::string many_items = "\r\n";
  for (int i = 0; i < 100; ++i) many_items += "item number " + std::to_string(i) + "\r\n";
  write_savegame("MINE", many_items, "", " 1 \r\nhall\r\n 2 \r\n");
  std::optional<ExitStatus> ended;
  {
    FileSizeLimit limit(64);
    try {
      load_savegame(game, "MINE");
    } catch (const ProgramEnd& end) {
      ended = end.status;
    }
  }
  EXPECT_EQ(ended, ExitStatus::failure);
  EXPECT_EQ(transcript(), "The working file inv could not be written: File too large.\n");
  EXPECT_EQ(working("inv"), "\r\nlamp\r\n#gem\r\nkey\r\n");
  EXPECT_EQ(working("tim"), "17 BOMB\r\n07 $CLOCK\r\n");
  EXPECT_FALSE(fs::exists(dir / "tmpinv"));
}

// SAVE and LOAD through the command loop of the fixture game "cave": a dark cave with a lamp,
// a great hall to the east, a room "hall, east" to the north, a fuse timer and a gem "#gem".
struct Cave {
  Cave() {
    fs::copy(testing::source_dir() / "tests" / "games" / "save_cave" / "cave",
             session.dir() / "cave", fs::copy_options::recursive);
    session.game.state.game_name = "cave";
  }
  // Starts the game with a key, enters each command, then QUIT.
  testing::Ended play(const std::vector<std::string>& commands) {
    std::string keys = "x";
    for (const std::string& command : commands) keys += command + "\r";
    return session.play(keys + "quit\r");
  }
  std::string saved(const std::string& file) const { return session.read("cave/saves/" + file); }
  std::vector<std::string> saves_folder() const {
    std::vector<std::string> names;
    for (const auto& [name, content] : file_tree(session.dir() / "cave" / "saves")) {
      names.push_back(name);
    }
    return names;
  }

  testing::PlaySession session;
};

TEST(SavegamePlay, SaveRecordsScoreRoomAndStepsCountingTheSaveCommand) {
  Cave cave;
  std::vector<std::string> commands = {"take lamp", "win points"};
  commands.insert(commands.end(), 7, "xyzzy");
  // Commands that take their step back.
  for (const char* command : {"inv", "look", "", "save", "load"}) commands.push_back(command);
  for (const char* command : {"light fuse", "xyzzy", "SAVE MINE"}) commands.push_back(command);
  cave.play(commands);
  EXPECT_EQ(cave.saved("MINE.inv"), "\r\nlamp\r\n");
  EXPECT_EQ(cave.saved("MINE.tim"), "13 BOMB\r\n");
  EXPECT_EQ(cave.saved("MINE.sav"), " 7 \r\ncave\r\n 12 \r\n");
  // Nothing is printed for the save; the fuse burns down on the next line's tick.
  EXPECT_EQ(cave.session.transcript_after("> SAVE MINE\n"), "\n> quit\nThe bomb goes off!\n");
}

TEST(SavegamePlay, NamesAreUpperCasedAndCutToEightCharacters) {
  struct Case {
    std::string command;
    std::string name;
  };
  const Case cases[] = {
      {"save mine", "MINE"},           {"Save Mine", "MINE"}, {"SAVE MINE", "MINE"},
      {"save abcdefghij", "ABCDEFGH"}, {"saved", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Cave fresh;
    fresh.play({"lose points", c.command});
    EXPECT_EQ(fresh.saves_folder(),
              (std::vector<std::string>{c.name + ".inv", c.name + ".sav", c.name + ".tim",
                                        "OLD.inv", "OLD.sav", "OLD.tim"}));
    EXPECT_EQ(fresh.saved(c.name + ".sav"), "-10 \r\ncave\r\n 2 \r\n");
  }
}

TEST(SavegamePlay, SaveOverwritesAnExistingSavegameWithoutAQuestion) {
  Cave cave;
  cave.play({"take lamp", "save old"});
  EXPECT_EQ(cave.saved("OLD.inv"), "\r\nlamp\r\n");
  EXPECT_EQ(cave.saved("OLD.tim"), "");
  EXPECT_EQ(cave.saved("OLD.sav"), " 0 \r\ncave\r\n 2 \r\n");
  EXPECT_EQ(cave.session.transcript_after("> save old\n"), "\n> quit\n");
}

TEST(SavegamePlay, LoadOfAMissingSavegameSaysSoOnceAndPlayGoesOn) {
  Cave cave;
  cave.play({"take lamp", "load nothing", "inv"});
  EXPECT_EQ(cave.session.transcript_after("> load nothing\n"),
            "Savegame NOTHING not found.\n\n> inv\nYou are carrying: lamp.\n\n> quit\n");
  EXPECT_EQ(cave.session.game.state.room_name, "cave");
  EXPECT_EQ(cave.session.game.state.steps, 3);  // take, load, quit
}

TEST(SavegamePlay, LoadBringsBackItemsTimersScoreAndStepsAndEntersTheRoomAfresh) {
  Cave cave;
  cave.play({"take lamp", "win points", "light fuse", "take gem", "save mine", "drop lamp",
             "lose points", "east", "Load Mine", "xyzzy", "inv"});
  const std::string after_load = cave.session.transcript_after("> Load Mine\n");
  EXPECT_NE(after_load.find(" Dark Cave"), std::string::npos) << after_load;
  EXPECT_NE(after_load.find("| 7/100 \nYou are in a dark cave.\n\n> xyzzy\n"), std::string::npos)
      << after_load;
  // The fuse lit at step 3 burns down at step 6 both before and after the load.
  EXPECT_NE(cave.session.transcript_after("> drop lamp\n").find("The bomb goes off!"),
            std::string::npos);
  EXPECT_NE(after_load.find("> xyzzy\nThe bomb goes off!\n"), std::string::npos) << after_load;
  // The lamp is held again; "#gem" was left out of the copy.
  EXPECT_NE(after_load.find("You are carrying: lamp.\n"), std::string::npos) << after_load;
  EXPECT_EQ(cave.session.game.state.score, 7);
  EXPECT_EQ(cave.session.game.state.steps, 7);  // 5 saved, then xyzzy and quit
  EXPECT_EQ(cave.session.game.state.room_name, "cave");
}

TEST(SavegamePlay, ARoomNameWithACommaIsSavedQuotedAndLoadsWhole) {
  Cave cave;
  cave.play({"north", "save mine", "south", "load mine"});
  EXPECT_EQ(cave.saved("MINE.sav"), " 0 \r\n\"hall, east\"\r\n 2 \r\n");
  EXPECT_EQ(cave.session.game.state.room_name, "hall, east");
  EXPECT_EQ(cave.session.game.state.steps, 3);  // 2 saved, then quit
}

TEST(SavegamePlay, WithoutASavesFolderNothingIsWrittenSaveSaysSoAndLoadSaysNotFound) {
  Cave cave;
  fs::remove_all(cave.session.dir() / "cave" / "saves");
  const auto before = file_tree(cave.session.dir());
  cave.play({"take lamp", "save mine", "load mine"});
  EXPECT_EQ(file_tree(cave.session.dir()), before);  // QUIT has removed inv and tim again
  EXPECT_EQ(cave.session.transcript_after("> save mine\n"),
            "Savegame MINE could not be saved: No such file or directory.\n"
            "\n> load mine\nSavegame MINE not found.\n\n> quit\n");
}

TEST(SavegamePlay, NamesThatLeadOutOfTheSavesFolderAreRefused) {
  Cave cave;
  // The savegame that "../X" would reach from the saves folder.
  cave.session.write("cave/X.inv", "\r\nstolen\r\n");
  cave.session.write("cave/X.tim", "");
  cave.session.write("cave/X.sav", " 99 \r\nhall\r\n 1 \r\n");
  const auto before = file_tree(cave.session.dir());
  cave.play({"SAVE ../../X", "save ../X", "LOAD ../X", "load ..\\X"});
  EXPECT_EQ(file_tree(cave.session.dir()), before);
  EXPECT_EQ(cave.session.transcript_after("> save ../X\n"),
            "Savegame ../X could not be saved: not a name a savegame can have.\n"
            "\n> LOAD ../X\nSavegame ../X not found.\n\n> load ..\\X\nSavegame ..\\X not "
            "found.\n\n> quit\n");
  EXPECT_EQ(cave.session.game.state.score, 0);
  EXPECT_EQ(cave.session.game.state.room_name, "cave");
}

}  // namespace
}  // namespace kovarn
