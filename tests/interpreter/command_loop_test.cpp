// The command loop: the prompt, the step counter and its take-backs, the built-in commands, the
// savegame names, the action search in the room file and act.vor, and the INV listing.
#include "interpreter/command_loop.h"
#include "interpreter/inventory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "play_session.h"

namespace kovarn::testing {
namespace {

// Ends the status line that the first room shows at score 0 of 100. Checks read the transcript
// after its first occurrence, so a test using it must start with score 0 and a maximum of 100,
// which header() gives by default.
constexpr std::string_view status = "| 0/100 \n";

// The hall's actions; "@SHOW STEPS" prints the step counter by ending the game.
const std::string hall_actions = crlf({"[ACTION]", "@OPEN DOOR", "SAY The room opens it.", "END",
                                       "@open door", "SAY never: lower case", "END", "@STEPS",
                                       "WIN", "END", "@LOOK AROUND", "SAY Around.", "END"});
// OPEN DOOR stands here and in the hall, so the reply tells which file was searched first. DANCE
// is found only here, and INVENTORY begins with the built-in INV but must still reach its own
// block.
const std::string act_vor =
    crlf({"@OPEN DOOR", "SAY act.vor opens it.", "END", "@DANCE", "SAY You dance.", "END",
          "@INVENTORY", "SAY Inventory block.", "END"});

// Constructing one plays the whole game, so a test only compares ended and shown() afterwards. The
// action file is act_vor in each case; tests that need another one use a PlaySession directly.
struct Played {
  PlaySession session;
  Ended ended;
  Played(std::string_view keys, std::string_view prefix = "Hero",
         const std::string& rest = hall_actions) {
    session.game_files(header("hall", prefix), {{"hall", room("Hall", {"A hall."}, rest)}},
                       act_vor);
    // The leading x answers the loading message. Without it the first character of the first
    // command would be used up there.
    ended = session.play(std::string("x") + std::string(keys));
  }
  std::string shown() const { return session.transcript_after(status); }
};

// INVENTORY and LOOK AROUND begin with built-in commands yet run their blocks, so INV and LOOK
// must match the whole line. The reply shows the command in upper case, which is why the
// lower-case block in the hall stays silent. Blanks around Open Door are echoed as typed but do
// not count in the match.
TEST(CommandLoop, PromptsWithThePrefixAndAnswersTheRoomBlockFirst) {
  Played p("open door\rdance\rinventory\rlook around\rfly away\r  Open Door  \rquit\r");
  EXPECT_EQ(p.ended.status, ExitStatus::normal);
  EXPECT_EQ(p.shown(),
            "A hall.\n"
            "\nHero> open door\nThe room opens it.\n"
            "\nHero> dance\nYou dance.\n"
            "\nHero> inventory\nInventory block.\n"
            "\nHero> look around\nAround.\n"
            "\nHero> fly away\nI don`t know what `FLY AWAY` means.\n"
            "\nHero>   Open Door  \nThe room opens it.\n"
            "\nHero> quit\n");
}

TEST(CommandLoop, BuiltInCommandsOtherThanSaveAndLoadTakeTheStepBack) {
  // Each answer is followed by STEPS, whose WIN shows the counter: the take-backs leave it at 1.
  struct Case {
    std::string command, reply;
    // The count STEPS reports, its own step included. LOOK is counted to 1 and taken back to 0, so
    // STEPS makes it 1; DANCE keeps its step, so STEPS makes it 2.
    int steps;
  };
  const Case cases[] = {
      {"look", "A hall.\n", 1},
      {" Look ", "A hall.\n", 1},
      {"LOOK", "A hall.\n", 1},
      {"inv", "You are carrying: Nothing.\n", 1},
      {"", "", 1},
      {"save",
       "To save a game, type `SAVE` and the name (UP TO 8 CHARACTERS ONLY) of the savegame. If "
       "that savegame exists, IT WILL BE OVERWRITTEN.\n",
       1},
      {"load", "To load a game, type `LOAD` and the name of the savegame.\n", 1},
      {"load mine", "Savegame MINE not found.\n", 2},
      {"loading", "Savegame NG not found.\n", 2},
      {"LOAD mylongsavename", "Savegame MYLONGSA not found.\n", 2},
      {"dance", "You dance.\n", 2},
      {"fly", "I don`t know what `FLY` means.\n", 2},
  };
  // The empty prefix leaves the prompt as a bare "> ". The final n answers the question that
  // follows WIN, which ends the game.
  for (const Case& c : cases) {
    Played p(c.command + "\rsteps\rn\r", "");
    EXPECT_EQ(p.shown(), "A hall.\n\n> " + c.command + "\n" + c.reply +
                             "\n> steps\nYou have won the game in " + std::to_string(c.steps) +
                             " steps and your final score is 0 out of possible 100.\n"
                             "Try again? (Y/N) n\n")
        << c.command;
  }
}

// The fifth character is skipped whatever it is: SAVEGAME loses SAVE and G, leaving AME. Names are
// upper-cased and cut to 8 characters, so mylongsavename becomes MYLONGSA.
TEST(CommandLoop, SaveTakesTheNameFromTheSixthCharacter) {
  struct Case {
    std::string command, saved;
  };
  const Case cases[] = {{"save game1", "GAME1"},
                        {"SAVE mylongsavename", "MYLONGSA"},
                        {"SAVEGAME", "AME"},
                        {"save Mine", "MINE"}};
  for (const Case& c : cases) {
    PlaySession session;
    session.game_files(header(), {{"hall", room("Hall", {})}});
    // game_files makes only the game folder and its rooms, so the folder for savegames is added
    // before play.
    std::filesystem::create_directories(session.dir() / "g" / "saves");
    session.play("x" + c.command + "\rquit\r");
    EXPECT_TRUE(session.exists("g/saves/" + c.saved + ".sav")) << c.command;
    // Saved after the SAVE command was counted.
    EXPECT_EQ(session.read("g/saves/" + c.saved + ".sav"), " 0 \r\nhall\r\n 1 \r\n") << c.command;
  }
}

// The comma splits the line into two values where one is wanted. The repeated prompt lacks both
// the prefix and the blank line before it, and the counter still reads 1 at STEPS, so the refused
// line cost nothing.
TEST(CommandLoop, ARefusedAnswerIsAskedAgainWithoutAStep) {
  Played p("a,b\rsteps\rn\r");
  EXPECT_EQ(p.shown(),
            "A hall.\n\nHero> a,b\n\nRedo from start\n> steps\nYou have won the game in 1 steps "
            "and your final score is 0 out of possible 100.\nTry again? (Y/N) n\n");
}

TEST(CommandLoop, WithoutAnActionLineCommandsAreNotAnswered) {
  Played p("dance\rfly\rquit\r", "", crlf({"@DANCE", "SAY before the section", "END"}));
  EXPECT_EQ(p.shown(), "A hall.\n\n> dance\n\n> fly\n\n> quit\n");
}

TEST(CommandLoop, AMissingActionFileAnswersWithTheReply) {
  PlaySession session;
  session.game_files(header(), {{"hall", room("Hall", {}, crlf({"[ACTION]"}))}});
  // game_files writes act.vor even when given no text, so it has to be removed to be missing.
  std::filesystem::remove(session.dir() / "g" / "act.vor");
  session.play("xdance\rquit\r");
  EXPECT_EQ(session.transcript_after(status),
            "\n> dance\nI don`t know what `DANCE` means.\n\n> quit\n");
}

TEST(CommandLoop, QuitDeletesTheWorkingFilesEvenWhenOneIsMissing) {
  for (bool tim_missing : {false, true}) {
    PlaySession session;
    session.game_files(header(), {{"hall", room("Hall", {"%G lamp", "%T 05 X"})}});
    if (tim_missing) {
      session.write("g/rooms/hall.rm",
                    room("Hall", {}, crlf({"[ACTION]", "@GO", "SAY gone", "END"})));
    }
    // Typed keys queue up, so play() adds quit after whatever was typed before it.
    session.host.type("x");
    if (tim_missing) {
      session.host.type("go\r");
      std::filesystem::remove(session.dir() / "tim");
    }
    EXPECT_EQ(session.play("quit\r").status, ExitStatus::normal);
    EXPECT_FALSE(session.exists("inv"));
    EXPECT_FALSE(session.exists("tim"));
  }
}

// LOAD sets the counter to 32767, the largest signed 16-bit value, and counting the END command
// carries it to -32768. The minus sign takes the place of the blank before a positive number,
// hence "in-32768".
TEST(CommandLoop, TheStepCounterWrapsAt16Bits) {
  PlaySession session;
  session.game_files(header(),
                     {{"hall", room("Hall", {}, crlf({"[ACTION]", "@END", "LOSE", "END"}))}});
  std::filesystem::create_directories(session.dir() / "g" / "saves");
  session.write("g/saves/S.inv", "\r\n");
  session.write("g/saves/S.tim", "");
  session.write("g/saves/S.sav", " 0 \r\nhall\r\n 32767 \r\n");
  session.play("xload s\rend\rn\r");
  EXPECT_NE(session.transcript().find("You have lost the game in-32768 steps"), std::string::npos);
}

TEST(ListInventory, ListsItemsNotHiddenAndNotRepeated) {
  // An empty first line adds nothing, while an empty line further down is listed as an item. Names
  // starting with $ are hidden, those with # are not. Only a repeat directly after the same item
  // is dropped, so lamp, key, lamp keeps both lamps.
  const std::pair<std::string, std::string> cases[] = {
      {crlf({"", "lamp", "$door_open", "key"}), "lamp, key"},
      {crlf({""}), "Nothing"},
      {crlf({"", "lamp", "lamp"}), "lamp"},
      {crlf({"", "$flag"}), "Nothing"},
      {crlf({"", "#gem", "lamp", "", "key"}), "#gem, lamp, , key"},
      {crlf({"lamp", "key", "lamp"}), "lamp, key, lamp"},
      {"", "Nothing"},
  };
  for (const auto& [inv, listed] : cases) {
    PlaySession session;
    // The empty case leaves the inventory unwritten, which differs from one holding a single empty
    // line.
    if (!inv.empty()) {
      ASSERT_TRUE(session.game.inventory.replace(inv));
    }
    list_inventory(session.console, session.game.inventory);
    EXPECT_EQ(session.transcript(), "You are carrying: " + listed + ".\n") << inv;
  }
  // An inventory that could not be written holds nothing.
  PlaySession unwritable;
  // A folder named inv occupies the working file's place, so the write fails and add_item returns
  // false.
  std::filesystem::create_directory(unwritable.dir() / "inv");
  EXPECT_FALSE(add_item(unwritable.game.inventory, "lamp"));
  list_inventory(unwritable.console, unwritable.game.inventory);
  EXPECT_EQ(unwritable.transcript(), "You are carrying: Nothing.\n");
}

// The name LOAD looks for when a name is typed after it: upper-cased, cut after 8 characters,
// read as a text answer. A name comes back as itself only when LOAD can find it.
TEST(SavegameNameLoaded, IsWhatLoadLooksForWhenTheNameIsTyped) {
  // TWO WORDS is cut inside its second word, as the blank counts among the 8 characters. Leading
  // blanks survive because the name does not start the typed line; trailing ones are lost. A comma
  // makes the answer two values, so no name results.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"KEEPER", "KEEPER"},
      {"mine", "MINE"},
      {"two words", "TWO WORD"},
      {"TWO W", "TWO W"},
      {"A23456789", "A2345678"},
      {"  PADDED", "  PADDED"},
      {"END  ", "END"},
      {"A,B", ""},
      {"", ""},
  };
  for (const auto& [typed, loaded] : cases) {
    EXPECT_EQ(savegame_name_loaded(typed), loaded) << typed;
  }
}

// The line a player types for a command: plainly where its text answer is the line itself,
// between double quotes where that keeps a comma or a blank at an end, and none where no line
// gives it or a built-in command takes it. Each line given, typed at the prompt, runs the block.
TEST(LineTypedFor, IsTheLineThatRunsTheCommandsBlock) {
  const std::string long_command(255, 'X'), long_with_comma = std::string(254, 'X') + ",";
  // Quotes cannot help a command that starts with one or that has both a quote and a comma. A
  // lower-case command is unreachable because typed lines are upper-cased. LOOK, INV and QUIT are
  // taken only as whole lines, so LOOKING is free, whereas anything starting with SAVE or LOAD is
  // taken.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"OPEN DOOR", "open door"},
      {"PUSH RED,BLUE", "\"push red,blue\""},
      {" INDENTED", "\" indented\""},
      {"TRAILING ", "\"trailing \""},
      {"SAY \"HI\"", "say \"hi\""},
      {"1+1=2!", "1+1=2!"},
      {long_command, std::string(255, 'x')},
      {long_with_comma, std::nullopt},  // 257 characters with its quotes
      {"\"QUOTED", std::nullopt},
      {"A\"B,C", std::nullopt},
      {"TAB\tBED", std::nullopt},
      {"lower", std::nullopt},
      {"", std::nullopt},
      {"LOOK", std::nullopt},
      {"INV", std::nullopt},
      {"QUIT", std::nullopt},
      {"SAVEGAME", std::nullopt},
      {"LOAD IT", std::nullopt},
      {"LOOKING", "looking"},
  };
  std::vector<std::string> lines{"[ACTION]"};
  std::string keys;
  for (const auto& [command, typed] : cases) {
    EXPECT_EQ(line_typed_for(command), typed) << command;
    if (!typed) continue;
    // The size before the insertion numbers the reply, giving "ran 1", "ran 4", "ran 7", so each
    // block has its own text.
    lines.insert(lines.end(), {"@" + command, "SAY ran " + std::to_string(lines.size()), "END"});
    keys += *typed + "\r";
  }
  std::string actions;
  for (const std::string& line : lines) actions += line + "\r\n";
  Played p(keys + "quit\r", "", actions);
  EXPECT_EQ(p.ended.status, ExitStatus::normal);
  // Blocks are three lines long after [ACTION] at index 0, so i is at a command and i + 1 at its
  // SAY line.
  for (std::size_t i = 1; i < lines.size(); i += 3) {
    // substr(4) drops "SAY ". The line ends on both sides keep "ran 1" from being found inside
    // "ran 10".
    EXPECT_NE(p.shown().find("\n" + lines[i + 1].substr(4) + "\n"), std::string::npos)
        << lines[i] << "\n"
        << p.shown();
  }
}

}  // namespace
}  // namespace kovarn::testing
