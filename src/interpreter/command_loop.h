// The command loop of a room: the prompt, the step counter, the timer tick, the built-in
// commands (QUIT, LOOK, SAVE, LOAD, INV, the empty command) and the action search for every
// other command.
#pragma once

#include <string>
#include <string_view>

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

// The name of the savegame that the command "LOAD " + typed looks for, as the player would type
// it at the prompt (read as a text answer, upper-cased, at most 8 characters); "" when that line
// loads nothing. A front end that brings a savegame in from elsewhere (the web page's upload)
// takes only a name that LOAD can find: one for which this gives the name itself.
std::string savegame_name_loaded(std::string_view typed);

// Looks for the block "@" + command after the room file's "[ACTION]" line, then in act.vor,
// runs it, or prints the reply to a command no block answers.
Outcome find_action(Game& game, const std::string& command);

}  // namespace kovarn
