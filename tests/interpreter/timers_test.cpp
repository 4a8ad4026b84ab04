// Timers: the exact lines of tim, firing on the due step before the command, the "[TIMER]"
// search, removal after firing, room and global timers, and timers that move the player.
#include "interpreter/timers.h"

#include <gtest/gtest.h>

#include "play_session.h"

namespace kovarn::testing {
namespace {

// The due step is steps plus count, written as text. One character gets a leading zero (4 + 3
// gives "07"), two stand as they are, even "-3" or ".5", and a longer text is dropped whole, so 95
// + 10 leaves just " BOMB".
TEST(AddTimer, WritesTheDueStepAsTwoCharactersOrNotAtAll) {
  struct Case {
    std::int16_t steps;
    double count;
    std::string line;
  };
  const Case cases[] = {
      {12, 5, "17 BOMB"}, {4, 3, "07 BOMB"},   {0, 0, "00 BOMB"}, {0, -3, "-3 BOMB"},
      {95, 10, " BOMB"},  {3, 99, " BOMB"},    {-20, 5, " BOMB"}, {0, 0.5, ".5 BOMB"},
      {1, 0.5, " BOMB"},  {32767, 9, " BOMB"},
  };
  for (const Case& c : cases) {
    PlaySession session;
    GameState state;
    state.steps = c.steps;
    add_timer(session.game.timers, state, c.count, "BOMB");
    // With count 0 the second timer is due at the current step itself and has to land below the
    // first. At step 4 it reads "04 $CLOCK x"; at -20 or 32767 the number is too long and only the
    // space and label remain.
    add_timer(session.game.timers, state, 0, "$CLOCK x");
    EXPECT_EQ(session.read("tim"),
              c.line + "\r\n" + (c.steps >= 0 && c.steps <= 9 ? "0" : "") +
                  (c.steps >= 0 && c.steps < 100 ? std::to_string(c.steps) : "") + " $CLOCK x\r\n")
        << c.steps << " + " << c.count;
  }
}

// Labels are read from column 4 and compared with case, so BOMB leaves "20 bomb" alone. ALL or all
// takes each line whose label does not start with "$", and the empty label matches only "x", which
// ends before column 4.
TEST(RemoveTimers, DropsTheLabelOrEveryRoomTimer) {
  const std::string tim = crlf({"17 BOMB", "07 $CLOCK", "20 bomb", "19 BOMB", " BOMB", "x"});
  const std::pair<std::string, std::string> cases[] = {
      {"BOMB", crlf({"07 $CLOCK", "20 bomb", " BOMB", "x"})},  // " BOMB" has the label "MB"
      {"ALL", crlf({"07 $CLOCK"})},
      {"all", crlf({"07 $CLOCK"})},
      {"$CLOCK", crlf({"17 BOMB", "20 bomb", "19 BOMB", " BOMB", "x"})},
      {"", crlf({"17 BOMB", "07 $CLOCK", "20 bomb", "19 BOMB", " BOMB"})},
  };
  for (const auto& [label, kept] : cases) {
    PlaySession session;
    ASSERT_TRUE(session.game.timers.replace(tim));
    remove_timers(session.game.timers, label);
    EXPECT_EQ(session.read("tim"), kept) << label;
    EXPECT_FALSE(session.exists("tmptim"));
  }
  // With no tim file there is nothing to remove, and the call must not create one.
  PlaySession missing;
  remove_timers(missing.game.timers, "BOMB");
  EXPECT_FALSE(missing.exists("tim"));
  EXPECT_FALSE(missing.exists("tmptim"));
}

// A room with a block @SET that sets timers, the given timer blocks after "[TIMER]", and @Z
// that does nothing (so "z" passes a step quietly).
std::string timed_room(std::initializer_list<std::string_view> set,
                       const std::string& timer_section) {
  // @SET stays open here and is closed by the END added after the loop, so the lines in set must
  // not bring their own END. The timer section is appended unchanged and needs its own "[TIMER]"
  // and line ends.
  std::string text = "[ACTION]\r\n@Z\r\nEND\r\n@SET\r\n";
  for (std::string_view line : set) {
    text += line;
    text += "\r\n";
  }
  return text + "END\r\n" + timer_section;
}

// The line "set" is step 1, so X is due at step 2 and NEVER at step 1, whose tick is already over.
// In "TIMER 5 BOMB" the count takes two characters, "5 ", and the label starts at column 10, which
// makes it OMB, due at step 6. LOOK gives its step back, so the four z lines are steps 2 to 5 and
// quit is step 6.
TEST(TickTimers, AFiresOnTheDueStepBeforeTheCommand) {
  PlaySession session;
  session.play_hall({},
                    timed_room({"TIMER 01 X", "TIMER 00 NEVER", "TIMER 5 BOMB"},
                               crlf({"[TIMER]", "&X", "SAY X fires.", "END", "&NEVER", "SAY never",
                                     "END", "&OMB", "SAY OMB fires.", "END"})),
                    "set\rlook\rz\rz\rz\rz\rquit\r");
  EXPECT_EQ(session.shown(),
            "\n> set\n\n> look\nX fires.\n\n> z\n\n> z\n\n> z\n\n> z\n\n> quit\nOMB fires.\n");
}

// The step goes up before the timers are checked: the room is entered at step 0, the first z is
// step 1, and "03 X" is due on the third.
TEST(TickTimers, ATimerOfTheStartingRoomFiresOnTheThirdLine) {
  PlaySession session;
  session.play_hall({"%T 03 X"}, timed_room({}, crlf({"[TIMER]", "&X", "SAY now", "END"})),
                    "z\rz\rz\rquit\r");
  EXPECT_EQ(session.shown(), "\n> z\n\n> z\n\n> z\nnow\n\n> quit\n");
}

// After z the command is step 2 and fires X, then gives the step back. The repeated command
// reaches step 2 again but finds X removed, and quit ends the game on step 2.
TEST(TickTimers, BuiltInCommandsOnTheDueStepFireItOnce) {
  for (std::string command : {"look", "inv", "", "save", "load"}) {
    PlaySession session;
    session.play_hall({"%T 02 X"}, timed_room({}, crlf({"[TIMER]", "&X", "SAY now", "END"})),
                      "z\r" + command + "\r" + command + "\rquit\r");
    const std::string shown = session.shown();
    // The 3 stands for "> " and the line end around the echoed command, so "now" has to start on
    // the very next line.
    EXPECT_EQ(shown.find("now"), shown.find("> " + command + "\n") + command.size() + 3) << command;
    EXPECT_EQ(shown.find("now", shown.find("now") + 1), std::string::npos) << command;
    EXPECT_EQ(session.game.state.steps, 2) << command;  // z and quit
  }
}

// Quit is counted as step 1 like another first line, so X is due on it. The block speaks before
// the game ends, and tim is gone afterwards.
TEST(TickTimers, QuitOnTheDueStepRunsTheBlockFirst) {
  PlaySession session;
  const Ended ended = session.play_hall(
      {"%T 01 X"}, timed_room({}, crlf({"[TIMER]", "&X", "SAY last words", "END"})), "quit\r");
  EXPECT_EQ(ended.status, ExitStatus::normal);
  EXPECT_EQ(session.shown(), "\n> quit\nlast words\n");
  EXPECT_FALSE(session.exists("tim"));
}

TEST(TickTimers, ADueStepOfThreeCharactersIsNeverDueUnlessTheLabelStartsWithADigit) {
  // Set at step 3, the lines are " 7UP" (due at step 7, its label "P" from column 4) and " X"
  // (due at step 0, never seen again).
  PlaySession session;
  // At step 3 a count of 99 gives 102, too long to write. The &7UP block is there to show that the
  // full label is not what gets searched.
  session.play_hall(
      {},
      timed_room({"TIMER 99 7UP", "TIMER 99 X"}, crlf({"[TIMER]", "&7UP", "SAY 7UP", "END", "&P",
                                                       "SAY seven", "END", "&X", "SAY x", "END"})),
      "z\rz\rset\rz\rz\rz\rz\rz\r");
  EXPECT_EQ(session.shown(),
            "\n> z\n\n> z\n\n> set\n\n> z\n\n> z\n\n> z\n\n> z\nseven\n\n> z\n\n> ");
  EXPECT_EQ(session.read("tim"), " X\r\n");
}

// BOMB and CLOCK are both due at step 2. In blocks_apart the second section is searched for BOMB,
// has no such block, and the tick ends with CLOCK still waiting in tim. In twice the second
// section does hold BOMB, so it fires again; CLOCK is looked for next, has no block, and is
// removed unfired.
TEST(TickTimers, ASecondTimerSectionSearchesTheSameLabelAgain) {
  const std::string blocks_apart =
      crlf({"[TIMER]", "&BOMB", "SAY bomb", "END", "[TIMER]", "&CLOCK", "SAY clock", "END"});
  const std::string blocks_together =
      crlf({"[TIMER]", "&BOMB", "SAY bomb", "END", "&CLOCK", "SAY clock", "END"});
  const std::string twice =
      crlf({"[TIMER]", "&BOMB", "SAY bomb", "END", "[TIMER]", "&BOMB", "SAY again", "END"});
  const std::pair<std::string, std::string> cases[] = {
      {blocks_apart, "bomb\n"}, {blocks_together, "bomb\nclock\n"}, {twice, "bomb\nagain\n"}};
  for (const auto& [section, fired] : cases) {
    PlaySession session;
    session.play_hall({}, timed_room({"TIMER 01 BOMB", "TIMER 01 CLOCK"}, section), "set\rz\r");
    EXPECT_EQ(session.shown(), "\n> set\n\n> z\n" + fired + "\n> ") << section;
    EXPECT_EQ(session.read("tim"), fired == "bomb\n" ? "02 CLOCK\r\n" : "") << section;
  }
}

// GONE stands first in tim, so its failed search ends the tick before X is reached. X keeps step
// 2, which will have passed by the next line.
TEST(TickTimers, ATimerWhoseBlockIsMissingIsRemovedAndEndsTheTick) {
  PlaySession session;
  session.play_hall(
      {}, timed_room({"TIMER 01 GONE", "TIMER 01 X"}, crlf({"[TIMER]", "&X", "SAY x", "END"})),
      "set\rz\r");
  EXPECT_EQ(session.shown(), "\n> set\n\n> z\n\n> ");
  EXPECT_EQ(session.read("tim"), "02 X\r\n");
}

// A file with no "[TIMER]" differs from a section that lacks the block: here both the room's X and
// the global $G stay in tim, although blocks with their labels exist.
TEST(TickTimers, WithoutATimerSectionNothingFiresAndTheTimerStays) {
  PlaySession session;
  session.play_hall({}, timed_room({"TIMER 01 X", "TIMER 01 $G"}, crlf({"&X", "SAY x", "END"})),
                    "set\rz\r", crlf({"@NOTHING", "END", "&$G", "SAY no section", "END"}));
  EXPECT_EQ(session.shown(), "\n> set\n\n> z\n\n> ");
  EXPECT_EQ(session.read("tim"), "02 X\r\n02 $G\r\n");
}

// BOMB is removed by label after its block has run, which also takes the "03 BOMB" the block just
// set. NOW is written for step 2 while that step's tick is under way, so it is not picked up and
// stays; LATER fires at step 3.
TEST(TickTimers, ASelfRelabelledTimerDoesNotRepeatAndNewTimersWait) {
  PlaySession session;
  session.play_hall(
      {},
      timed_room({"TIMER 01 BOMB"}, crlf({"[TIMER]", "&BOMB", "SAY bomb", "TIMER 01 BOMB",
                                          "TIMER 00 NOW", "TIMER 01 LATER", "END", "&NOW",
                                          "SAY now", "END", "&LATER", "SAY later", "END"})),
      "set\rz\rz\rz\r");
  EXPECT_EQ(session.shown(), "\n> set\n\n> z\nbomb\n\n> z\nlater\n\n> z\n\n> ");
  EXPECT_EQ(session.read("tim"), "02 NOW\r\n");
}

// Removal goes by label, so firing the first X also drops the second, and Y still gets its turn.
TEST(TickTimers, TwoLinesOfOneLabelDueTogetherFireOnce) {
  PlaySession session;
  session.play_hall({},
                    timed_room({"TIMER 01 X", "TIMER 01 Y", "TIMER 01 X"},
                               crlf({"[TIMER]", "&X", "SAY x", "END", "&Y", "SAY y", "END"})),
                    "set\rz\r");
  EXPECT_EQ(session.shown(), "\n> set\n\n> z\nx\ny\n\n> ");
  EXPECT_EQ(session.read("tim"), "");
}

// Going to the cellar at step 1 drops the hall's BOMB but keeps the "$" labels, so $CLOCK fires at
// step 2 from the action file's section. The &BOMB block there must stay silent.
TEST(TickTimers, GlobalTimersRunFromTheActionFileAndSurviveRoomChanges) {
  PlaySession session;
  session.game_files(
      header(),
      {{"hall",
        room("Hall", {"%T 02 $CLOCK", "%T 05 BOMB", "%T 06 $LATE"},
             crlf({"[ACTION]", "@GO", "GOTO cellar", "END", "@OFF", "DISTIMER $LATE", "END"}))},
       {"cellar", room("Cellar", {}, crlf({"[ACTION]", "@OFF", "DISTIMER ALL", "END"}))}},
      crlf({"@Z", "END", "[TIMER]", "&$CLOCK", "SAY tick", "END", "&BOMB", "SAY not here", "END"}));
  session.play("xgo\rz\r");
  EXPECT_EQ(session.transcript_after("| 0/100 \n\n> z\n"), "tick\n\n> ");
  EXPECT_EQ(session.read("tim"), "06 $LATE\r\n");  // GOTO dropped BOMB; $CLOCK fired
}

TEST(TickTimers, DistimerAllKeepsGlobalTimers) {
  PlaySession session;
  session.play_hall({"%T 10 BOMB", "%T 10 $CLOCK", "%T 10 bomb"}, timed_room({"DISTIMER ALL"}, ""),
                    "set\r");
  EXPECT_EQ(session.read("tim"), "10 $CLOCK\r\n");
  PlaySession named;
  // The label of DISTIMER is read from column 10, so the X in column 9 is skipped and "$CLOCK" is
  // what gets removed.
  named.play_hall({"%T 10 BOMB", "%T 10 $CLOCK"}, timed_room({"DISTIMERX$CLOCK"}, ""), "set\r");
  EXPECT_EQ(named.read("tim"), "10 BOMB\r\n");
}

// GOTO leaves the block and the tick at once: "never" is not said, $AFTER is not reached, and the
// removal that follows a finished block does not happen, so both lines keep step 01.
TEST(TickTimers, AGlobalTimerThatMovesThePlayerStaysWithItsPastStep) {
  PlaySession session;
  session.game_files(header(),
                     {{"hall", room("Hall", {"%T 01 $MOVE", "%T 01 $AFTER"})},
                      {"cellar", room("Cellar", {"Cellar."})}},
                     crlf({"[TIMER]", "&$MOVE", "SAY moving", "GOTO cellar", "SAY never", "END",
                           "&$AFTER", "SAY not in this tick", "END"}));
  session.play("xlook\r");
  EXPECT_EQ(session.transcript_after("> look\n"), "moving\n" + std::string(30, '\n') +
                                                      std::string(80, ' ') +
                                                      "\n Cellar\n| 0/100 \nCellar.\n\n> ");
  EXPECT_EQ(session.read("tim"), "01 $MOVE\r\n01 $AFTER\r\n");
  EXPECT_EQ(session.game.state.steps, 1);  // LOOK was not carried out, so not taken back
}

// Unlike a missing block, a missing action file does not end the tick: $G stays in tim and the
// room's X still fires.
TEST(TickTimers, AMissingActionFileSkipsGlobalTimersAndGoesOn) {
  PlaySession session;
  session.game_files(
      header(),
      {{"hall", room("Hall", {"%T 01 $G", "%T 01 X"}, crlf({"[TIMER]", "&X", "SAY x", "END"}))}});
  std::filesystem::remove(session.dir() / "g" / "act.vor");
  session.play("xz\r");
  EXPECT_EQ(session.transcript_after("> z\n"), "x\n\n> ");
  EXPECT_EQ(session.read("tim"), "01 $G\r\n");
}

TEST(TickTimers, AMissingTimerFileIsEmptyAndAnAdditionCreatesIt) {
  PlaySession session;
  session.host.on_enter(1, [&] { std::filesystem::remove(session.dir() / "tim"); });
  // X is lost with the deleted file. The line "set" is step 2, so Y is written to a new tim for
  // step 3 and fires on the last z.
  session.play_hall({"%T 01 X"},
                    timed_room({"TIMER 01 Y"}, crlf({"[TIMER]", "&Y", "SAY y", "END"})),
                    "z\rset\rz\r");
  EXPECT_EQ(session.shown(), "\n> z\n\n> set\n\n> z\ny\n\n> ");
  EXPECT_EQ(session.read("tim"), "");
}

}  // namespace
}  // namespace kovarn::testing
