// Entering a room and the LOOK display: every directive, the description's bounds, and the
// files that cannot be used.
#include "interpreter/rooms.h"

#include <gtest/gtest.h>

#include "play_session.h"

namespace kovarn::testing {
namespace {

// The end of the status line for a score of 0 out of the default maximum of 100. What follows it
// in the transcript is the room's own text, so it works as a marker only while the score is still
// 0.
constexpr std::string_view status = "| 0/100 \n";

// Plays the game whose starting room "hall" holds the given file, typing keys (the first key
// answers the loading message); shown() is the transcript after the status line.
struct Room {
  // The whole game is played in the constructor, so a test only looks at the outcome.
  PlaySession session;
  Ended ended;
  std::string shown() const { return session.transcript_after(status); }
  Room(const std::string& hall, std::string_view keys,
       std::initializer_list<std::pair<std::string_view, std::string>> more_rooms = {}) {
    // All room files have to be written before play starts, since a pass-on may enter another room
    // during the same run.
    session.game_files(header(), {{"hall", hall}});
    for (const auto& [name, content] : more_rooms) {
      session.write("g/rooms/" + std::string(name) + ".rm", content);
    }
    ended = session.play(keys);
  }
};

// Lines between the title and "&DESC" are skipped. Inside the description an unknown directive
// such as "%X hello" is plain text and an empty line shows as one. "%H " and "%Hx" are neither
// shown nor taken as the end: only a bare "%H" ends the description.
TEST(EnterRoom, ShowsTheTitleOnTheStatusLineAndTextLinesInOrder) {
  Room r(crlf({"# comment before the marker", "[KOVARN ROOM]", "The Hall", "never shown", "&DESC",
               "First line.", "# a comment is never shown", "", "%X hello", "&DESC2", "%H ", "%Hx",
               "Still shown.", "%H", "after the description"}),
         "xquit\r");
  EXPECT_EQ(r.ended.status, ExitStatus::normal);
  EXPECT_NE(r.session.transcript().find(std::string(80, ' ') + "\n The Hall\n"), std::string::npos);
  EXPECT_EQ(r.shown(), "First line.\n\n%X hello\n&DESC2\nStill shown.\n\n> quit\n");
  EXPECT_EQ(r.session.game.state.room_title, "The Hall");
  EXPECT_EQ(r.session.game.state.room_name, "hall");
  const Screen& screen = r.session.console.screen();
  EXPECT_EQ(screen.cell(17, 2), (Cell{'T', 14}));
  EXPECT_EQ(screen.window_top(), 18);
}

// "%I" drops the next line when the item is held, "%N" when it is not. The item name starts at the
// fourth character, so "%Ilamp" asks about "amp". The key is never held, so "%N key" drops the
// first "%H" and the text runs on to the one that room() adds.
TEST(EnterRoom, ConditionsDropTheNextScriptLine) {
  const std::string hall =
      room("Hall", {"%I lamp", "# comments do not count", "without lamp", "%N lamp", "with lamp",
                    "%Ilamp", "without amp", "%N key", "%H", "after the dropped end"});
  Room without(hall, "xquit\r");
  EXPECT_EQ(without.shown(), "without lamp\nwithout amp\nafter the dropped end\n\n> quit\n");

  PlaySession with;  // a first room gives the lamp and moves on to the hall
  with.game_files(header("start"),
                  {{"start", room("Start", {"%G lamp", "%G amp", "%P hall"})}, {"hall", hall}});
  // The "k" answers the pause that "%P hall" makes before the hall is entered.
  with.play(
      "x"
      "k"
      "quit\r");
  // Two rooms are entered and each shows a status line, so the text is taken after the last one.
  EXPECT_EQ(with.transcript_after_last(status), "with lamp\nafter the dropped end\n\n> quit\n");
}

// Giving the lamp twice leaves one lamp in the inventory, and removing a key or ring that is not
// held does nothing.
TEST(EnterRoom, GivesAndTakesItemsStartsTimersAndPauses) {
  Room r(room("Hall", {"%G lamp", "%G lamp", "%R key", "%R ring", "%T 05 bomb", "%T 5 bomb",
                       "%T 99 $CLOCK", "Before the pause.", "%S", "After the pause."}),
         "x"
         "k"
         "inv\r"
         "quit\r");
  EXPECT_EQ(r.shown(),
            "Before the pause.\nPress any key...\nAfter the pause.\n\n> inv\n"
            "You are carrying: lamp.\n\n> quit\n");
  // The count is read from its two characters only: "%T 104bomb" sets "10 bomb".
  Room kept(room("Hall", {"%G lamp", "%R key", "%T 05 bomb", "%T 5 bomb", "%T 99 $CLOCK",
                          "%T 104bomb", "%S"}),
            "xk");
  // The keys run out at the prompt instead of ending with QUIT, which would remove the working
  // files inv and tim before they could be read.
  EXPECT_EQ(kept.ended.status, ExitStatus::input_ended);
  EXPECT_EQ(kept.session.read("inv"), "\r\nlamp\r\n");
  // The count is characters 4 and 5 of the line, and the name starts at character 7. "%T 5 bomb"
  // therefore gives "05 omb", and in "%T 104bomb" the 4 is passed over. A second timer named bomb
  // is added beside the first and does not replace it.
  EXPECT_EQ(kept.session.read("tim"), "05 bomb\r\n05 omb\r\n99 $CLOCK\r\n10 bomb\r\n");
}

TEST(EnterRoom, RemovesAHeldItem) {
  PlaySession session;
  session.game_files(header("start"), {{"start", room("Start", {"%G key", "%G lamp", "%P hall"})},
                                       {"hall", room("Hall", {"%R key", "%S"})}});
  // The "k" passes the "%P" pause. Input then ends at the "%S" in the hall, after "%R key" has
  // run, and the inventory file is left to be read.
  session.play("xk");
  EXPECT_EQ(session.read("inv"), "\r\nlamp\r\n");
}

TEST(EnterRoom, DrawsPicturesFromTheGameFolder) {
  PlaySession session;
  session.game_files(header(), {{"hall", room("Hall", {"Text first.", "%D hall", "%S"})}});
  session.write("g/gfx/hall.gfx", "100 100 200 100 012\r\n");
  session.play("xk");
  // The point lies halfway along the line from (100,100) to (200,100) that the picture file draws
  // in colour 12.
  EXPECT_EQ(session.console.screen().pixel(150, 100), 12);
  EXPECT_EQ(session.transcript_after(status), "Text first.\nPress any key...\n\n> ");

  PlaySession missing;
  missing.game_files(header(), {{"hall", room("Hall", {"Text first.", "%D nowhere", "after"})}});
  // A missing picture ends the program at that directive, so "after" is never shown.
  EXPECT_EQ(missing.play("x").status, ExitStatus::failure);
  EXPECT_EQ(missing.transcript_after(status), "Text first.\nGraphic ./g/gfx/nowhere not found.\n");
}

// "%P" pauses by itself and the rest of the hall's file is not used. LOOK then shows the cellar,
// which proves that the current room has changed.
TEST(EnterRoom, APassOnLeavesTheRoomAfterAKey) {
  Room r(room("Hall", {"Before.", "%P cellar", "Never shown."}, crlf({"[ACTION]", "@X", "END"})),
         "x"
         "k"
         "look\r"
         "quit\r",
         {{"cellar", room("Cellar", {"Damp."})}});
  // The thirty line ends and the row of blanks are what entering a room puts in the transcript
  // ahead of its title.
  EXPECT_EQ(r.shown(), "Before.\nPress any key...\n" + std::string(30, '\n') +
                           std::string(80, ' ') +
                           "\n Cellar\n| 0/100 \nDamp.\n\n> look\nDamp.\n\n> quit\n");
  EXPECT_EQ(r.session.game.state.room_name, "cellar");
}

// The status line is shown as soon as the title is read. A file without a title therefore fails
// with the message alone, while one that breaks off later fails after the status line and any text
// already printed.
TEST(EnterRoom, RoomFilesThatCannotBeUsedEndTheProgram) {
  const std::string room_not_found = "Room hall not found.\n";
  const std::string entered = std::string(30, '\n') + std::string(80, ' ') + "\n Hall\n| 0/100 \n";
  // A "%I" on the last line has no following line to act on, so the description ends without its
  // "%H". In the "%H", "more" case there is no "&DESC", and the "%H" does not make up for it
  // because it is not the last line.
  const std::pair<std::string, std::string> cases[] = {
      {crlf({"[KOVARN ROOM]"}), room_not_found},
      {crlf({"[KOVARN ROOM]", "# only comments follow"}), room_not_found},
      {crlf({"[KOVARN ROOM]", "Hall", "&DESC", "Text.", "%I"}),
       entered + "Text.\n" + room_not_found},
      {crlf({"[KOVARN ROOM]", "Hall", "&DESC", "No end."}), entered + "No end.\n" + room_not_found},
      {crlf({"[KOVARN ROOM]", "Hall", "%H", "more"}), entered + room_not_found},
      {crlf({"[KOVARN ROOM]", "Hall", "no description", "at all"}), entered + room_not_found},
  };
  for (const auto& [file, shown] : cases) {
    Room r(file, "xquit\r");
    EXPECT_EQ(r.ended.status, ExitStatus::failure) << file;
    // This is the pause of the loading message, which comes before the first room, so the
    // comparison covers all that entering the room printed.
    EXPECT_EQ(r.session.transcript_after("Press any key...\n"), shown) << file;
  }
  PlaySession no_file;
  no_file.game_files(header("nowhere"), {});
  EXPECT_EQ(no_file.play("x").status, ExitStatus::failure);
  EXPECT_EQ(no_file.transcript_after("Press any key...\n"), "Room nowhere not found.\n");
}

TEST(EnterRoom, AFileOfMarkerTitleAndEndShowsAnEmptyDescription) {
  Room r(crlf({"[KOVARN ROOM]", "Hall", "%H"}), "xquit\r");
  EXPECT_EQ(r.ended.status, ExitStatus::normal);
  // Nothing but the empty line that precedes each prompt.
  EXPECT_EQ(r.shown(), "\n> quit\n");
}

// On entry the lamp is missing, so "%N lamp" drops "Lit." and later "%P cellar", which keeps the
// player in the hall. With the lamp held, LOOK does reach "%P cellar".
TEST(LookRoom, ShowsTheDescriptionAgainWithoutTheEffects) {
  PlaySession session;
  session.game_files(
      header(),
      {{"hall", room("Hall",
                     {"%N lamp", "Lit.", "%I lamp", "Dark.", "%N lamp", "%P cellar", "%G gem",
                      "%R lamp", "%T 05 bomb", "%D red", "%S", "End."},
                     crlf({"[ACTION]", "@TAKE", "SITEM lamp", "LOADDRAW blank", "END"}))}});
  session.write("g/gfx/red.gfx", "100 100 200 100 012\r\n");
  session.write("g/gfx/blank.gfx", "");
  // Entered without the lamp; TAKE gives it and blanks the picture; LOOK shows the lines for
  // the lamp, passes over "%P" and obeys only the pause.
  const Ended ended = session.play(
      "x"
      "k"
      "take\r"
      "look\r"
      "k");
  EXPECT_EQ(ended.status, ExitStatus::input_ended);
  EXPECT_EQ(
      session.transcript_after(status),
      "Dark.\nPress any key...\nEnd.\n\n> take\n\n> look\nLit.\nPress any key...\nEnd.\n\n> ");
  // Had LOOK obeyed "%R lamp", the lamp would be gone; had it obeyed "%T", tim would hold a second
  // bomb line.
  EXPECT_EQ(session.read("inv"), "\r\ngem\r\nlamp\r\n");
  EXPECT_EQ(session.read("tim"), "05 bomb\r\n");
  EXPECT_EQ(session.console.screen().pixel(150, 100), 0);  // not drawn again
  EXPECT_EQ(session.game.state.steps, 1);                  // LOOK took its step back
}

// A description without an end stops the program when a room is entered, but LOOK just returns to
// the prompt.
TEST(LookRoom, EndsQuietlyAtTheEndOfTheFile) {
  // On entry the "%H" after "%I lamp" ends the description; with the lamp LOOK drops it and
  // shows the rest of the file up to its end.
  Room r(crlf({"[KOVARN ROOM]", "Hall", "&DESC", "Text.", "%I lamp", "%H", "[ACTION]", "@TAKE",
               "SITEM lamp", "END"}),
         "x"
         "take\r"
         "look\r"
         "quit\r");
  EXPECT_EQ(r.ended.status, ExitStatus::normal);
  // Past the dropped "%H" the action lines are no directives, so they are shown as plain text.
  EXPECT_EQ(r.shown(),
            "Text.\n\n> take\n\n> look\nText.\n[ACTION]\n@TAKE\nSITEM lamp\nEND\n\n> quit\n");
}

}  // namespace
}  // namespace kovarn::testing
