// Which of a game folder's files a published page gets: what kovarn reads (the header int.vor,
// act.vor, rooms/*.rm, gfx/*.gfx), the pictures' descriptions (gfx/NAME.txt beside gfx/NAME.gfx)
// and an empty saves folder; everything else (walkthroughs, the author's savegames, notes, maps,
// hidden files) is left out and listed, so an author sees what stays private.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pack/game_pack.h"

namespace kovarn::author {

struct LeftOutFile {
  std::string path;    // by its path in the pack; a folder left out whole ends in "/"
  std::string reason;  // such as "not read by kovarn"
};

struct PublishedFiles {
  std::vector<PackedFile> files;  // sorted by path, each below name + "/"
  std::vector<LeftOutFile> left_out;
  std::vector<std::string> refused;  // what makes the game unpublishable, one message each
};

// The files of game_folder a page gets, their paths below name.
PublishedFiles published_files(const std::filesystem::path& game_folder, const std::string& name);

// A path as a message shows it: control bytes as \xNN, so a name with a line break stays on one
// line.
std::string shown_path(std::string_view path);

}  // namespace kovarn::author
