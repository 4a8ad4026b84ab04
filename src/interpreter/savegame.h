// Savegames: the working files and the score, room and step counter stored under a name in the
// game folder's saves/ folder, and brought back.
#pragma once

#include <string>

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// Writes the savegame `name`; nothing is printed.
void save_game(Game& game, const std::string& name);

// Restores the savegame `name` and returns the move into its room; when it cannot be restored,
// prints "Savegame " + name + " not found." and returns carry_on.
Outcome load_savegame(Game& game, const std::string& name);

}  // namespace kovarn
