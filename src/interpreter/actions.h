// The action runner: finds a block by its label line in an open script file and runs its
// statements (END, GOTO, SCORE, SAY, ITEM, SITEM, RMITEM, WAIT, CHKITEM, LOSE, WIN, TIMER,
// DISTIMER, LOADDRAW) until its END line.
#pragma once

#include <string>

#include "files/script_file.h"
#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

struct BlockResult {
  bool found = false;  // a line equal to the label stood between the position and the end
  Outcome outcome;     // what the block asks for: carry_on, or leaving the room
};

// Searches from the file's position for a line equal to label and runs the block that follows.
// Not found: the file is at its end and nothing has run. Found: the file stands after the
// block's END line, or wherever a GOTO, LOSE or WIN left it (the outcome then leaves the room).
BlockResult run_block(Game& game, const std::string& label, ScriptFile& file);

// The end of a won or lost game: the final message, then "Try again? (Y/N) ". "Y" gives the
// restart outcome; any other answer ends the program normally (ProgramEnd).
Outcome end_game(Game& game, bool won);

}  // namespace kovarn
