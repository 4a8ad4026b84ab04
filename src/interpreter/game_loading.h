// Loading a game from its header int.vor, and the driver loop that plays it: it enters each
// room, runs the room's command loop, and acts on how the room was left (another room, a
// restart after a won or lost game).
#pragma once

#include "interpreter/game_state.h"

namespace kovarn {

// Loads the game named by game.state.game_name and plays it. Does not return while the game is
// played; returns only when the game header or the starting room's file is not recognized.
void load_game(Game& game);

}  // namespace kovarn
