// Playing the game "g" of the fuzz folder from its header with scripted keys, until the program
// ends in any of its ways (QUIT, a failure message, the end of the keys).
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "fuzz_folder.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/game_loading.h"
#include "interpreter/game_state.h"

namespace kovarn::fuzzing {

inline void play_game(std::string_view keys) {
  ScriptedHost host;
  host.type(keys);
  Console console(host);
  console.open_screen();
  Game game(console, folder());
  game.state.game_name = "g";
  try {
    load_game(game);
  } catch (const ProgramEnd&) {
    // Every way out is fine; a crash or a hang is what is looked for.
  }
}

}  // namespace kovarn::fuzzing
