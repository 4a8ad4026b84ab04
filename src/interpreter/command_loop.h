// The command loop of a room: the prompt, the step counter, the timer tick, the built-in
// commands (QUIT, LOOK, SAVE, LOAD, INV, the empty command) and the action search for every
// other command.
#pragma once

#include <string>

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// What carrying out one command did: whether it counts as a step, and where play goes next.
struct CommandResult {
  bool counts_as_step = false;
  Outcome outcome;
};

// Reads and carries out commands in the current room until one leaves it; returns how it was
// left. QUIT and a declined "Try again" end the program (ProgramEnd).
Outcome run_command_loop(Game& game);

// Carries out one upper-cased command (after its timer tick).
CommandResult carry_out(Game& game, const std::string& command);

// Looks for the block "@" + command after the room file's "[ACTION]" line, then in act.vor,
// runs it, or prints the reply to a command no block answers.
Outcome find_action(Game& game, const std::string& command);

}  // namespace kovarn
