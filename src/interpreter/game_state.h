// The one record of the running game, and the context every interpreter procedure works on:
// the console, the game record and the current room file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "files/script_file.h"

namespace kovarn {

struct GameState {
  std::string game_name;      // exactly as typed; names the game folder
  std::string room_name;      // the room the player is in, as passed to enter_room
  std::string room_title;     // the second script line of that room's file
  std::string prompt_prefix;  // the fourth script line of int.vor, printed before "> "
  std::int16_t score = 0;
  std::int16_t max_score = 0;
  std::int16_t steps = 0;
};

struct Game {
  explicit Game(Console& c) : console(c) {}
  Console& console;
  GameState state;
  std::optional<ScriptFile> room_file;  // the current room file, open while the player is there
};

// Loads the game named by game.state.game_name and plays it. Does not return while the game is
// played; returns only when the game header or the starting room's file is not recognized.
void load_game(Game& game);

}  // namespace kovarn
