// Savegames: the working files and the score, room and step counter stored under a name in the
// game folder's saves/ folder, and brought back.
//
// A savegame is three files, NAME.inv, NAME.tim and NAME.sav, replaced together so that after a
// crash at any point a LOAD finds either the whole old savegame or the whole new one:
//   1. the three new files are written completely under scratch names (NAME.inv.tmp, ...) and
//      flushed to the disk;
//   2. an empty commit marker NAME.commit is written, renamed into place and the folder
//      flushed: from here on the new savegame is the one that counts;
//   3. the three scratch files are renamed over the old files and the folder flushed;
//   4. the marker is removed.
// A SAVE or LOAD that finds a marker first finishes step 3 for whatever scratch file is still
// there, then removes the marker. Scratch files without a marker are a save that never
// committed: they are ignored, and the next SAVE replaces them. A file of the savegame that
// exists but is not a regular file is never written through or read.
#pragma once

#include <filesystem>
#include <string>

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
// writing returns false when the savegame could not be written (the old one then whole),
// restoring when it cannot be restored whole (nothing then changes).
bool write_savegame_at(const Game& game, const std::filesystem::path& base);
bool restore_savegame_at(Game& game, const std::filesystem::path& base);

// What a savegame of the game holds right now, to be written later: the web page takes it
// before every command and writes it when the program next waits for a key.
struct SavegameContents {
  std::string inventory;
  std::string timers;
  std::string record;
};
SavegameContents savegame_contents(const Game& game);
bool write_savegame_at(const std::filesystem::path& base, const SavegameContents& contents);

}  // namespace kovarn
