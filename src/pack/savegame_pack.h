// A savegame (NAME.sav, NAME.inv and NAME.tim in a game's saves folder) as one pack file, so a
// player can download it from one browser and upload it into another.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kovarn {

// The pack of the savegame name in the folder saves; nullopt when one of its files is missing
// or is no regular file.
std::optional<std::string> pack_savegame(const std::filesystem::path& saves,
                                         const std::string& name);

// The savegame a pack holds: its name (what the record's file name holds before its suffix) and
// its three files' contents in savegame_suffixes' order.
struct PackedSavegame {
  std::string name;
  std::array<std::string, 3> contents;
};
// nullopt when the pack is damaged or holds anything but the three files of one savegame.
std::optional<PackedSavegame> savegame_in_pack(std::string_view pack);

// Writes the savegame held in pack into saves by the savegame commit scheme (a save of that
// name left pending by a crash is finished first, never after) and returns its name; nullopt,
// writing nothing, when the pack is damaged or holds anything but the three files of one
// savegame, and nullopt, the old savegame whole, when it cannot be written.
std::optional<std::string> unpack_savegame(std::string_view pack,
                                           const std::filesystem::path& saves);

}  // namespace kovarn
