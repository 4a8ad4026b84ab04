// Savegames packed and unpacked.
#include "pack/savegame_pack.h"

#include <array>
#include <vector>

#include "files/savegame_files.h"
#include "pack/game_pack.h"

namespace kovarn {

namespace {

// A savegame name that stays in its saves folder.
bool is_savegame_name(const std::string& name) {
  return !name.empty() && safe_pack_path(name) && name.find('/') == std::string::npos;
}

}  // namespace

std::optional<std::string> pack_savegame(const std::filesystem::path& saves,
                                         const std::string& name) {
  if (!is_savegame_name(name)) return std::nullopt;
  // A save of it left pending by a crash counts: it is put in place before the files are read.
  std::optional<std::array<std::string, 3>> contents = read_savegame_files(saves / name);
  if (!contents) return std::nullopt;
  std::vector<PackedFile> files;
  for (std::size_t i = 0; i < savegame_suffixes.size(); ++i) {
    files.push_back({name + std::string(savegame_suffixes[i]), std::move((*contents)[i])});
  }
  return pack_files(files);
}

std::optional<PackedSavegame> savegame_in_pack(std::string_view pack) {
  std::optional<std::vector<PackedFile>> files = unpack_files(pack);
  if (!files || files->size() != savegame_suffixes.size()) return std::nullopt;
  // The name is what the record's file name holds before its suffix.
  const std::string_view record_suffix = savegame_suffixes.back();
  std::string name;
  for (const PackedFile& file : *files) {
    if (file.path.size() > record_suffix.size() && file.path.ends_with(record_suffix)) {
      name = file.path.substr(0, file.path.size() - record_suffix.size());
    }
  }
  if (!is_savegame_name(name)) return std::nullopt;
  std::array<std::string, 3> contents;
  for (std::size_t i = 0; i < savegame_suffixes.size(); ++i) {
    const std::string wanted = name + std::string(savegame_suffixes[i]);
    bool found = false;
    for (const PackedFile& file : *files) {
      if (!file.folder && file.path == wanted) {
        contents[i] = file.content;
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return PackedSavegame{std::move(name), std::move(contents)};
}

std::optional<std::string> unpack_savegame(std::string_view pack,
                                           const std::filesystem::path& saves) {
  std::optional<PackedSavegame> savegame = savegame_in_pack(pack);
  if (!savegame) return std::nullopt;
  // Through the commit scheme, as every savegame is written: a failed write leaves the old
  // savegame whole, and a save left pending by a crash is finished before, never after.
  // A write that fails after its commit still brings the new savegame: the next LOAD of it
  // finishes putting it in place.
  const SavegameWrite written = write_savegame_files(saves / savegame->name, savegame->contents);
  if (!written && !written.committed) return std::nullopt;
  return std::move(savegame->name);
}

}  // namespace kovarn
