// new: a new game folder that plays at once and passes check: its header, a starting room with
// a picture, act.vor with HELP, gfx/, saves/ and a winning walkthrough in tests/, every file
// with CR LF line ends.
#pragma once

#include <filesystem>
#include <string>

namespace kovarn::author {

// Makes the folder; an empty text on success, else what went wrong. The game's name (what the
// player types) is the folder's own name: lower-case letters, digits and "_".
std::string make_new_game(const std::filesystem::path& folder);

}  // namespace kovarn::author
