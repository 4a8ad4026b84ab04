// Reading a file whole, as bytes: every byte, line ends, NUL and Ctrl-Z included (the script
// file reader hides those), for the tools that look at a file as it was written and for files
// carried unchanged (packs, savegames moved between browsers). Only a regular file is read:
// the open never waits (a FIFO cannot block it) and a folder, FIFO, device or socket is refused.
// A failure comes back as a value with the system's reason, taken where it happened. A game
// folder's files are read by the folder rule instead (read_game_file in game_folder.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "files/script_file.h"

namespace kovarn {

// No limit on a file's size, for readers that read a file in pieces and so cope with any size.
inline constexpr std::uintmax_t no_size_limit = std::numeric_limits<std::uintmax_t>::max();

// A whole file's bytes, or why there are none: the system's reason ("No such file or
// directory", "Is a directory", "File too large") or "Not a regular file".
struct WholeFile {
  std::optional<std::string> bytes;
  std::error_code error;
  explicit operator bool() const { return bytes.has_value(); }
};

// The bytes of the regular file at path, reached through a link only when links are followed,
// and at most limit of them (a longer file fails with "File too large", never read past the
// limit).
WholeFile read_whole_file(const std::filesystem::path& path,
                          ScriptFile::Links links = ScriptFile::Links::followed,
                          std::uintmax_t limit = no_size_limit);

// The error a file that is no regular file (a FIFO, device or socket) is refused with.
std::error_code not_a_regular_file();

}  // namespace kovarn
