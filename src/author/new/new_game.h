// new: a new game folder that plays at once and passes check: its header, a starting room with
// a picture, act.vor with HELP, gfx/, saves/ and a winning walkthrough in tests/, every file
// with CR LF line ends; and the welcome picture beside it, where kovarn reads it, when none is
// there yet.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovarn::author {

struct NewGame {
  std::string failure;                      // empty on success, else what went wrong
  std::vector<std::filesystem::path> made;  // the files written, in the order written
  std::filesystem::path welcome;            // the welcome picture written beside it, if any
};

// Makes the folder. The game's name (what the player types) is the folder's own name:
// lower-case letters, digits and "_".
NewGame make_new_game(const std::filesystem::path& folder);

// A room file that plays and passes check, for a room of the given name (its title made from
// the name), with CR LF line ends.
std::string new_room_text(const std::string& name);

// What new prints once the game is made: its files and the commands to go on with.
std::string new_game_report(const std::filesystem::path& folder, const NewGame& game);

}  // namespace kovarn::author
