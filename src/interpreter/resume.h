// Going back to a game in progress without the start-up pages, as the web page does when the
// player chooses "Resume": the game's header read quietly, the savegame restored and its room
// entered as LOAD enters it, then play goes on as usual.
#pragma once

#include <filesystem>

#include "interpreter/game_state.h"

namespace kovarn {

// Resumes game.state.game_name from the savegame at savegame_base (+ ".sav", ".inv", ".tim").
// The screen is opened and made ready as after loading (canvas blank and framed, nothing
// announced, no key asked for), the savegame restored and its room entered; play then goes on as
// after load_game and does not return. Returns false, having shown nothing, when the header or
// the savegame cannot be read, so the caller can start the game anew.
bool resume_game(Game& game, const std::filesystem::path& savegame_base);

}  // namespace kovarn
