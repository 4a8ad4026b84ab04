// The command loop of a room: the prompt, the step counter, the timer tick, the built-in
// commands (QUIT, LOOK, SAVE, LOAD, INV, the empty command) and the action search for every
// other command.
#pragma once

#include <string>

#include "console/console.h"
#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// Reads and carries out commands until one leaves the room; returns how it was left. QUIT and
// a declined "Try again" end the program (ProgramEnd).
Outcome run_command_loop(Game& game);

// Looks for the block "@" + command after the room file's "[ACTION]" line, then in act.vor,
// runs it, or prints the reply to a command no block answers.
Outcome find_action(Game& game, const std::string& command);

// The INV listing: "You are carrying: " and the items not hidden ("$"), or "Nothing".
void list_inventory(Console& console);

}  // namespace kovarn
