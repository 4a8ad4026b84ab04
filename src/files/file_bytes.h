// Reading a file's bytes whole and as they are, where no text rule applies: packing a game's
// files for the web page, which must carry every byte unchanged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kovarn {

// The bytes of the regular file at path; nullopt when it is missing, not a regular file or
// cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

}  // namespace kovarn
