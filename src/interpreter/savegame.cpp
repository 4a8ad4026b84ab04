// Savegames: not written yet. save_game stores nothing, and load_savegame reports every
// savegame as not found, so play goes on in the same room.
#include "interpreter/savegame.h"

namespace kovarn {

void save_game(Game& game, const std::string& name) {
  (void)game;
  (void)name;
}

Outcome load_savegame(Game& game, const std::string& name) {
  game.console.print_text("Savegame " + name + " not found.", true);
  return Outcome::carry_on();
}

}  // namespace kovarn
