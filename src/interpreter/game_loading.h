// Loading a game from its header int.vor, and the driver loop that plays it: it enters each
// room, runs the room's command loop, and acts on how the room was left (another room, a
// restart after a won or lost game).
#pragma once

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// Loads the game named by game.state.game_name and plays it. Does not return while the game is
// played; returns only when the game header or the starting room's file is not recognized.
void load_game(Game& game);

// The same driver loop from a move into a room on (a savegame restored), as after loading: a
// restart that finds no game then ends the program.
void continue_game(Game& game, Outcome next);

}  // namespace kovarn
