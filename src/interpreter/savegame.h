// Savegames: the working files and the score, room and step counter stored under a name in the
// game folder's saves/ folder, and brought back.
//
// A savegame is three files, NAME.inv, NAME.tim and NAME.sav, written together by the commit
// scheme of files/savegame_files.h, so that after a crash at any point a LOAD finds either the
// whole old savegame or the whole new one. A SAVE that fails before the commit says "Savegame
// NAME could not be saved: REASON." and the old savegame stays; one that fails after it (a
// rename refused) says "Savegame NAME was saved but could not be put in place yet: REASON.":
// the new savegame counts, and the next LOAD or SAVE of it puts it in place first. A folder
// flush the file system refuses outright (it cannot flush folders) does not fail a SAVE.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "files/savegame_files.h"

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// Writes the savegame `name`. Nothing is printed when it is written; otherwise one line says
// that it could not be saved and why, and the old savegame stays whole.
void save_game(Game& game, const std::string& name);

// Restores the savegame `name` and returns the move into its room. Its files, its record and its
// room's file are all read and checked first: when anything is missing, damaged or out of
// range, nothing changes, "Savegame " + name + " not found." is printed and carry_on returned.
Outcome load_savegame(Game& game, const std::string& name);

// The same under any base path (base + ".inv", ".tim", ".sav"), for a savegame the front end
// keeps apart from the player's own (the web page's automatic savegame), printing nothing:
// writing fails when the savegame could not be written (SavegameWrite says which savegame
// counts then), restoring returns false when it cannot be restored whole (nothing then
// changes).
SavegameWrite write_savegame_at(const Game& game, const std::filesystem::path& base);
bool restore_savegame_at(Game& game, const std::filesystem::path& base);

// What a savegame of the game holds right now, to be written later: the web page takes it
// before every command and writes it when the program next waits for a key.
struct SavegameContents {
  std::string inventory;
  std::string timers;
  std::string record;
  bool operator==(const SavegameContents&) const = default;
};

// Whether a savegame may have that name: one that could lead out of the saves folder (as a game
// name could lead out of the current one, or with any "..") is refused, and nothing is saved or
// loaded under it.
bool savegame_name_allowed(std::string_view name);
SavegameContents savegame_contents(const Game& game);
SavegameWrite write_savegame_at(const std::filesystem::path& base,
                                const SavegameContents& contents);

}  // namespace kovarn
