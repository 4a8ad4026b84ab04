// Savegames packed and unpacked.
#include "pack/savegame_pack.h"

#include <algorithm>
#include <array>
#include <vector>

#include "files/file_bytes.h"
#include "pack/game_pack.h"

namespace kovarn {

namespace {

constexpr std::array<std::string_view, 3> suffixes = {".inv", ".sav", ".tim"};

}  // namespace

std::optional<std::string> pack_savegame(const std::filesystem::path& saves,
                                         const std::string& name) {
  if (name.empty() || !safe_pack_path(name) || name.find('/') != std::string::npos) {
    return std::nullopt;
  }
  std::vector<PackedFile> files;
  for (const std::string_view suffix : suffixes) {
    const std::string file = name + std::string(suffix);
    std::optional<std::string> content = read_file_bytes(saves / file);
    if (!content) return std::nullopt;
    files.push_back({file, *std::move(content)});
  }
  return pack_files(files);
}

std::optional<std::string> unpack_savegame(std::string_view pack,
                                           const std::filesystem::path& saves) {
  std::optional<std::vector<PackedFile>> files = unpack_files(pack);
  if (!files || files->size() != suffixes.size()) return std::nullopt;
  std::sort(files->begin(), files->end(),
            [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });
  const std::string& first = files->front().path;
  if (first.size() <= 4) return std::nullopt;
  const std::string name = first.substr(0, first.size() - 4);
  for (std::size_t i = 0; i < suffixes.size(); ++i) {
    const PackedFile& file = (*files)[i];
    if (file.folder || file.path != name + std::string(suffixes[i]) ||
        name.find('/') != std::string::npos) {
      return std::nullopt;
    }
  }
  if (!write_files(*files, saves).empty()) return std::nullopt;
  return name;
}

}  // namespace kovarn
