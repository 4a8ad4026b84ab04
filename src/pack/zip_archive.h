// A zip archive made in memory, for the game-hosting sites that take a web page as a zip with
// its index.html at the root. Made with libzip; the caller writes the bytes where they belong. The
// reader is for checking what was written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/game_pack.h"

namespace kovarn {

// The zip of the files (compressed), each under its path, a folder as an entry "path/".
// nullopt when libzip cannot make it (a path it refuses, no memory) and for no files at all,
// of which libzip makes no archive.
std::optional<std::string> zip_files(const std::vector<PackedFile>& files);

// The entries of a zip in their order, as zip_files was given them; nullopt when the bytes are
// not a zip libzip reads whole (empty, damaged, an entry that fails its checksum).
std::optional<std::vector<PackedFile>> unzip_files(std::string_view zip);

}  // namespace kovarn
