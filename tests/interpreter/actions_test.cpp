// The action runner: block search and END, each statement's keyword and column rule, ITEM's two
// message lines, CHKITEM's condition, SCORE, GOTO, and the end of a won or lost game.
#include "interpreter/actions.h"

#include <gtest/gtest.h>

#include "play_session.h"

namespace kovarn::testing {
namespace {

// A room whose block @DO holds the given statement lines.
std::string block(std::initializer_list<std::string_view> statements, std::string_view after = "") {
  // The text in after comes behind the block's own END, so a test can put lines there that must
  // not run, or further labelled blocks.
  std::string text = "[ACTION]\r\n@DO\r\n";
  for (std::string_view line : statements) {
    text += line;
    text += "\r\n";
  }
  return text + "END\r\n" + std::string(after);
}

// Runs "do" in a hall with the block and returns what it printed up to the next prompt.
std::string run_do(PlaySession& session, std::initializer_list<std::string_view> statements,
                   std::string_view more_keys = "", std::string_view after = "") {
  // more_keys lies between the command and QUIT, so that a statement which waits for a key finds
  // one before the command loop reads on.
  session.play_hall({}, block(statements, after), "do\r" + std::string(more_keys) + "quit\r");
  const std::string shown = session.transcript_after("> do\n");
  // The cut is made at the newline in front of the prompt, so that blank line is not part of the
  // result: "hello\n\n> quit" gives "hello\n". Should no further prompt follow, find returns npos
  // and substr keeps the whole rest.
  return shown.substr(0, shown.find("\n> "));
}

// SAY is recognised by its first three letters and prints from the fifth character on, whatever
// stands fourth. "SAYING hi" therefore prints "NG hi", a bare "SAY" prints an empty line, and the
// second of two blanks is kept. Lines that match no keyword, a label and "END it" among them, are
// passed over in silence.
TEST(RunBlock, StatementKeywordsMatchTheirFirstLettersInAnyCase) {
  PlaySession session;
  EXPECT_EQ(run_do(session, {"say hello", "SAYING hi", "SAY", "Say  two blanks", "SA too short",
                             "free text", "[ACTION]", "@DO", "END it"}),
            "hello\nNG hi\n\n two blanks\n");
}

// The lower-case "end", the "END " with a trailing blank and the label @OTHER do not stop the run.
// The END that block() appends does, which is why the SAY placed after it stays unprinted.
TEST(RunBlock, OnlyAnExactEndLineEndsTheBlock) {
  PlaySession session;
  EXPECT_EQ(run_do(session, {"SAY one", "end", "SAY two", "END ", "@OTHER", "SAY three"}, "",
                   crlf({"SAY not reached"})),
            "one\ntwo\nthree\n");
}

// A missing END is no error: the end of the file closes the block, and trailing comment lines
// print nothing. In the second session not even one statement follows the label, so the next
// prompt comes at once.
TEST(RunBlock, ABlockRunningIntoTheEndOfItsFileEndsThere) {
  PlaySession session;
  session.play_hall({}, crlf({"[ACTION]", "@DO", "SAY last", "# only comments follow"}),
                    "do\rquit\r");
  EXPECT_EQ(session.transcript_after("> do\n"), "last\n\n> quit\n");
  PlaySession label_only;
  label_only.play_hall({}, crlf({"[ACTION]", "@DO", "# nothing"}), "do\rquit\r");
  EXPECT_EQ(label_only.transcript_after("> do\n"), "\n> quit\n");
}

// When the item is given, only the first message line is used up and the run goes on with the
// second as an ordinary statement. "Say no more." is therefore executed and prints "no more.",
// while "Had key." matches no keyword and shows nothing. When the item is already held, the first
// message is passed over and the second is printed.
TEST(RunBlock, ItemGivesWithTheFirstMessageOrShowsTheSecond) {
  PlaySession session;
  const std::string rest =
      block({"ITEM lamp", "# comments are passed over", "You take the lamp.", "Say no more."}) +
      crlf({"@AGAIN", "ITEM lamp", "You take the lamp.", "# here too", "You have it already.",
            "END", "@ITEMS", "ITEMSkey", "Got key.", "Had key.", "END"});
  // The order matters: "do" must give the lamp before "again" can find it held. The final "inv"
  // proves that the lamp was not added twice and that "ITEMSkey" gave "key", the name starting at
  // the sixth character.
  session.play_hall({}, rest, "do\ragain\ritems\rinv\rquit\r");
  EXPECT_EQ(session.shown(),
            "\n> do\nYou take the lamp.\nno more.\n"
            "\n> again\nYou have it already.\n"
            "\n> items\nGot key.\n"
            "\n> inv\nYou are carrying: lamp, key.\n\n> quit\n");
}

// In the expected text the first newline is the empty message and the second belongs to the
// prompt. The first session lacks the message for giving, the second has "first" but lacks the one
// for an item already held.
TEST(RunBlock, AnItemMessageLineMissingAtTheEndOfTheFileIsAnEmptyLine) {
  PlaySession given;
  given.play_hall({}, crlf({"[ACTION]", "@DO", "ITEM lamp"}), "do\rquit\r");
  EXPECT_EQ(given.transcript_after("> do\n"), "\n\n> quit\n");
  PlaySession held;
  held.play_hall({"%G lamp"}, crlf({"[ACTION]", "@DO", "ITEM lamp", "first"}), "do\rquit\r");
  EXPECT_EQ(held.transcript_after("> do\n"), "\n\n> quit\n");
}

// One character after the keyword is skipped whatever it is: "SITEMXcoin" names "coin", and "ITEM
// two blanks" names " two blanks" with its leading blank. Ring and coin are removed again, and the
// repeated SITEM leaves a single gem.
TEST(RunBlock, ItemStatementsTakeTheirNameFromTheirColumn) {
  PlaySession session;
  // No QUIT is typed here, because it would delete the inv file that is read next.
  session.play_hall({"%G ring"},
                    block({"SITEM gem", "SITEMXcoin", "SITEM gem", "RMITEM ring", "RMITEMXcoin",
                           "ITEM  two blanks", "m1", "m2"}),
                    "do\r");
  EXPECT_EQ(session.read("inv"), "\r\ngem\r\n two blanks\r\n");
}

// Condition 1 runs the next line if the item is held, condition 0 if it is not. A character that
// is no digit counts as 0, and a digit from 2 to 9 with no earlier condition acts like 1. The name
// starts at the eleventh character and must match exactly, so "lamp " with a trailing blank is not
// held.
TEST(RunBlock, CheckItemSkipsTheNextLineByItsCondition) {
  struct Case {
    std::string check;
    std::string shown;
  };
  // The lamp is held, the key is not.
  const Case cases[] = {
      {"CHKITEM 1 lamp", "next\n"}, {"CHKITEM 1 key", ""},
      {"CHKITEM 0 lamp", ""},       {"CHKITEM 0 key", "next\n"},
      {"CHKITEM 2 lamp", "next\n"}, {"CHKITEM 9 key", ""},
      {"CHKITEM x key", "next\n"},  {"CHKITEM", ""},  // condition 0, and the empty item is held
      {"chkitem 1 lamp", "next\n"}, {"CHKITEM 1Xlamp", "next\n"},
      {"CHKITEM 1 lamp ", ""},
  };
  for (const Case& c : cases) {
    PlaySession session;
    // "SAY after" must print in each case, which shows that a failed check skips one line and not
    // the rest of the block.
    session.play_hall({"%G lamp"}, block({c.check, "SAY next", "SAY after"}), "do\rquit\r");
    EXPECT_EQ(session.transcript_after("> do\n"), c.shown + "after\n\n> quit\n") << c.check;
  }
}

// In "do" the first check sets condition 0, and the digit 2 keeps it: the lamp is held, so its
// line is skipped. The run of "again" does not inherit that 0. There the same check acts like 1,
// and the line is printed.
TEST(RunBlock, CheckItemKeepsTheLastConditionOfTheCallForDigitsTwoToNine) {
  PlaySession session;
  session.play_hall({"%G lamp"},
                    block({"CHKITEM 0 key", "SAY no key", "CHKITEM 2 lamp", "SAY lamp skipped"}) +
                        crlf({"@AGAIN", "CHKITEM 2 lamp", "SAY lamp held", "END"}),
                    "do\ragain\rquit\r");
  EXPECT_EQ(session.shown(), "\n> do\nno key\n\n> again\nlamp held\n\n> quit\n");
}

// The lamp is not held, so each check skips. In "do" the skipped line is END, and the run goes on
// into the lines behind it. In "two" the comment is what gets skipped, so SAY still runs. In
// "three" nothing is left to skip, and the block just ends.
TEST(RunBlock, CheckItemSkipsTheNextPhysicalLineEvenAnEndOrAComment) {
  PlaySession session;
  session.play_hall({},
                    block({"SAY one", "CHKITEM 1 lamp"}, crlf({"SAY run on", "END"})) +
                        crlf({"@TWO", "CHKITEM 1 lamp", "# skipped comment", "SAY two", "END",
                              "@THREE", "CHKITEM 1 lamp"}),
                    "do\rtwo\rthree\rquit\r");
  EXPECT_EQ(session.shown(), "\n> do\none\nrun on\n\n> two\ntwo\n\n> three\n\n> quit\n");
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Blanks inside the number are
// ignored ("1 0" is 10) and text after it is dropped. Values beyond 16 bits are held at the
// nearest limit, so 99999 becomes 32767. The maximum score in a game's header fails in that case
// instead.
TEST(RunBlock, ScoreRoundsHalfToEvenAndRedrawsTheStatusLine) {
  const std::pair<std::string, int> cases[] = {
      {"SCORE 2.5", 2},       {"SCORE 3.5", 4},         {"SCORE -2.5", -2},     {"SCORE", 0},
      {"SCORE 1 0", 10},      {"SCORE 7 points", 7},    {"SCOREX12", 12},       {"SCORE &H10", 16},
      {"SCORE 99999", 32767}, {"SCORE -99999", -32768}, {"SCORE 1E400", 32767},
  };
  for (const auto& [line, score] : cases) {
    PlaySession session;
    session.play_hall({}, block({"SAY before", std::string_view(line)}), "do\rlook\r");
    EXPECT_EQ(session.game.state.score, score) << line;
    // A number that is not negative is shown with a blank where the minus sign would be: 4 gives
    // "| 4/100" and -2 gives "|-2/100".
    const std::string s = (score >= 0 ? " " : "") + std::to_string(score);
    EXPECT_NE(session.transcript().find("> do\nbefore\n" + std::string(80, ' ') + "\n Hall\n|" + s +
                                        "/100 \n"),
              std::string::npos)
        << line;
  }
}

// The status line is redrawn in row 17, above the text. The cursor must then return to where it
// was, or "after" would not land in row 22, right under "before".
TEST(RunBlock, ScoreKeepsTheCursorRowAndTheText) {
  PlaySession session;
  session.play_hall({"Line one."}, block({"SAY before", "SCORE 5", "SAY after"}), "do\r");
  const Screen& screen = session.console.screen();
  // Rows: 18 "Line one.", 19 empty, 20 "> do", 21 "before", 22 "after".
  EXPECT_EQ(screen.cell(21, 1), (Cell{'b', 15}));
  EXPECT_EQ(screen.cell(22, 1), (Cell{'a', 15}));
  EXPECT_EQ(screen.cell(18, 1), (Cell{'L', 15}));
  // The bar is in column 72, the blank standing for the sign in 73 and the digit in 74.
  EXPECT_EQ(screen.cell(17, 72), (Cell{'|', 14}));
  EXPECT_EQ(screen.cell(17, 74), (Cell{'5', 14}));
}

// GOTO takes the name from its sixth character, so the X is only a separator. The rest of the
// block is abandoned, and "SAY never" does not print.
TEST(RunBlock, GotoLeavesForTheRoomAtColumnSixAndCancelsRoomTimers) {
  PlaySession session;
  session.game_files(header(), {{"hall", room("Hall", {"%T 50 BOMB", "%T 60 $CLOCK"},
                                              block({"SAY going", "GOTOXcellar", "SAY never"}))},
                                {"cellar", room("Cellar", {"Damp."})}});
  // The leading x answers the "Press any key" that follows loading. Only then does the command
  // loop read "do".
  session.play("xdo\r");
  EXPECT_EQ(session.transcript_after("> do\n"), "going\n" + std::string(30, '\n') +
                                                    std::string(80, ' ') +
                                                    "\n Cellar\n| 0/100 \nDamp.\n\n> ");
  // The timer whose name starts with "$" survives the change of room and BOMB does not. There is
  // no QUIT in the keys, so tim still exists to be read.
  EXPECT_EQ(session.read("tim"), "60 $CLOCK\r\n");
  EXPECT_EQ(session.game.state.room_name, "cellar");
}

// A room file that does not exist and one whose marker has a blank too many give the same message
// and the failure status.
TEST(RunBlock, GotoARoomThatCannotBeEnteredEndsTheProgram) {
  for (const std::string& cellar : {std::string("missing"), crlf({"[KOVARN ROOM ]", "C", "%H"})}) {
    PlaySession session;
    session.game_files(header(), {{"hall", room("Hall", {}, block({"GOTO cellar"}))}});
    if (cellar != "missing") session.write("g/rooms/cellar.rm", cellar);
    EXPECT_EQ(session.play("xdo\r").status, ExitStatus::failure);
    EXPECT_EQ(session.transcript_after("> do\n"), "Room cellar not found.\n");
  }
}

// The "k" must be taken by WAIT. Left over, it would stand in front of the typed "quit" and spoil
// that command, and a WAIT that took more would eat into "quit" itself.
TEST(RunBlock, WaitPausesForOneKey) {
  PlaySession session;
  EXPECT_EQ(run_do(session, {"SAY a", "WAIT", "SAY b"}, "k"), "a\nPress any key...\nb\n");
  EXPECT_EQ(session.host.keys_left(), 0u);
}

// The pixel at x 150 lies halfway between the drawing's x values 100 and 200, so its colour shows
// that the drawing was made and that 012 was read as 12. The name starts at the tenth character,
// and the message for a missing drawing gives the path without its extension.
TEST(RunBlock, LoadDrawShowsTheNamedDrawing) {
  PlaySession session;
  session.write("g/gfx/red.gfx", "100 100 200 100 012\r\n");
  EXPECT_EQ(run_do(session, {"LOADDRAW red", "SAY drawn"}), "drawn\n");
  EXPECT_EQ(session.console.screen().pixel(150, 100), 12);
  PlaySession missing;
  missing.play_hall({}, block({"LOADDRAWXmissing"}), "do\r");
  EXPECT_EQ(missing.transcript_after("> do\n"), "Graphic ./g/gfx/missing not found.\n");
}

// The unknown commands "a" and "b" count as steps, so "do" is the third. A negative score stands
// right against "is", because the minus sign takes the place of the blank. LOSE ends the block,
// and the SAY after it is not reached.
TEST(EndGame, ShowsTheStepsAndScoresAndAsksToTryAgain) {
  PlaySession lost;
  lost.play_hall({}, block({"SCORE -3", "LOSE", "SAY never"}), "a\rb\rdo\rn\r");
  EXPECT_EQ(lost.transcript_after("|-3/100 \n"),
            "You have lost the game in 3 steps and your final score is-3 out of possible "
            "100.\nTry again? (Y/N) n\n");
  PlaySession won;
  won.play_hall({}, block({"SCORE 7", "WIN"}), "do\r");
  EXPECT_NE(won.transcript().find("You have won the game in 1 steps and your final score is 7 "
                                  "out of possible 100.\nTry again? (Y/N) "),
            std::string::npos);
}

// Even "yes" and an empty line count as no. The program ends with the normal status, but inv and
// tim stay on disk, whereas QUIT deletes them.
TEST(EndGame, AnythingButYEndsTheProgramAndKeepsTheWorkingFiles) {
  for (std::string answer : {"n", "yes", "", "N"}) {
    PlaySession session;
    const Ended ended = session.play_hall({"%G lamp"}, block({"WIN"}), "do\r" + answer + "\r");
    EXPECT_FALSE(ended.returned) << answer;
    EXPECT_EQ(ended.status, ExitStatus::normal) << answer;
    EXPECT_EQ(session.read("inv"), "\r\nlamp\r\n") << answer;
    EXPECT_TRUE(session.exists("tim")) << answer;
  }
}

// Blanks around the answer and its case do not matter. The block leaves score 5 and a gem behind,
// and both must be gone: the room hands out its lamp again, the listing shows only that lamp, and
// the timer is in tim once, not twice.
TEST(EndGame, YRestartsTheGameAfresh) {
  for (std::string answer : {"y", " Y "}) {
    PlaySession session;
    session.play_hall({"%G lamp", "%T 10 BOMB"}, block({"SCORE 5", "SITEM gem", "LOSE"}),
                      "do\r" + answer + "\rx" + "inv\r");
    const std::string again = session.transcript_after("Try again? (Y/N) " + answer + "\n");
    // The expected line is 28 characters long with its newline, so the comparison covers just the
    // start of the new loading.
    EXPECT_EQ(again.substr(0, 28), "Game recognized, loading...\n") << answer;
    EXPECT_NE(again.find("| 0/100 \n\n> inv\nYou are carrying: lamp.\n"), std::string::npos);
    EXPECT_EQ(session.game.state.score, 0);
    EXPECT_EQ(session.game.state.steps, 0);
    EXPECT_EQ(session.read("tim"), "10 BOMB\r\n");
  }
}

// A restart that comes to nothing ends with the normal status, not with failure. How far the
// output gets tells where it stopped: a bad header is refused before anything is printed, a bad
// starting room only after the game has been announced.
TEST(EndGame, ARestartThatFindsNoGameEndsTheProgram) {
  for (const std::string& broken : {std::string("int.vor"), std::string("rooms/hall.rm")}) {
    PlaySession session;
    session.game_files(header(), {{"hall", room("Hall", {}, block({"WIN"}))}});
    // The files must be good for the first loading, so one is broken only at the second Enter, the
    // one that follows "y".
    session.host.on_enter(2, [&] { session.write("g/" + broken, "[kovarn]\r\n"); });
    const Ended ended = session.play("xdo\ry\rx");
    EXPECT_FALSE(ended.returned) << broken;
    EXPECT_EQ(ended.status, ExitStatus::normal) << broken;
    EXPECT_EQ(session.transcript_after("Try again"),
              "? (Y/N) y\n" + std::string(broken == "int.vor"
                                              ? ""
                                              : "Game recognized, loading...\n"
                                                "`Test` loaded successfully. Press any key...\n"))
        << broken;
  }
}

}  // namespace
}  // namespace kovarn::testing
