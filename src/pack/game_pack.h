// A game pack: files with their paths in one file, so a web page (which cannot list a web
// server's folders) gets a whole game in one download. kovarn-author publish packs the game's
// files and the welcome picture; the page unpacks them into its folder before kovarn starts.
// Savegames travel between browsers in the same form.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn {

struct PackedFile {
  std::string path;  // relative, parts separated by "/", such as "lighthouse/rooms/hall.rm"
  std::string content;
  bool folder = false;  // a folder to make (content empty), such as a game's saves folder
  bool operator==(const PackedFile&) const = default;
};

// The pack's bytes: a first line "KOVARN PACK 1", then for each file a line with its size in
// bytes, a blank and its path, then its bytes. A folder is a line "0 " + path + "/".
std::string pack_files(const std::vector<PackedFile>& files);

// The files of a pack; nullopt when it is damaged or names a path that could lead out of the
// folder it is unpacked into (absolute, "..", "\", empty parts, control characters).
std::optional<std::vector<PackedFile>> unpack_files(std::string_view pack);

// True for a relative path of plain parts, as a pack may hold.
bool safe_pack_path(std::string_view path);

// Writes each file under root, making the folders it needs. A file that already holds the same
// bytes is left untouched; others are replaced whole (scratch file, then rename). Returns the
// paths that could not be written.
std::vector<std::string> write_files(const std::vector<PackedFile>& files,
                                     const std::filesystem::path& root);

}  // namespace kovarn
