// Paths of a game's files. Each has its name as the game's messages show it, "./" + game name +
// "/" + the file, and the file itself, that name in the game's root folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/game_folder.h"
#include "files/script_file.h"
#include "interpreter/game_state.h"
#include "text/text.h"

namespace kovarn {

// "./" + game_name + "/" + name, for example "./cave/act.vor".
inline std::string game_file(const GameState& state, std::string_view name) {
  std::string path = "./" + state.game_name + "/";
  path += name;
  return path;
}

// The file a game-relative name stands for, in the game's root folder.
inline std::filesystem::path in_root(const Game& game, std::string_view name) {
  return game.root / game_file(game.state, name);
}

// The game's own folder, whose files the folder rule guards: a name it refuses, a link out of
// the folder or a FIFO, device or socket counts as a missing file.
inline const std::filesystem::path& game_folder(const Game& game) {
  Game::FolderPlace& place = game.folder_place;
  if (!place.made || place.game_name != game.state.game_name) {
    place.folder = in_root(game, "");
    place.game_name = game.state.game_name;
    place.made = true;
  }
  return place.folder;
}

// A file of the game folder opened by the folder rule; nullopt when missing or refused.
inline std::optional<ScriptFile> open_game_file(const Game& game, const std::string& name) {
  return game.files.open_game_script(game_folder(game), name);
}

// The room file of a room name; nullopt when the room's file is missing or the name or file is
// refused.
inline std::optional<ScriptFile> open_room_file(const Game& game, const std::string& room) {
  if (!is_game_name(room)) return std::nullopt;
  return open_game_file(game, "rooms/" + room + ".rm");
}

// The action file's place by the folder rule; empty (no file) when it is missing or refused.
inline std::filesystem::path action_file_path(const Game& game) {
  return game.files.game_file_place(game_folder(game), "act.vor");
}

// The path draw_picture is given for a drawing name: "./<game>/gfx/<name>" (it adds ".gfx").
inline std::string picture_path(const GameState& state, std::string_view name) {
  return game_file(state, "gfx/") + std::string(name);
}

// Where the folder rule finds the picture of that name; empty when it cannot be drawn.
inline std::filesystem::path usable_picture_place(const Game& game, const std::string& name) {
  if (!is_game_name(name)) return {};
  return game.files.game_file_place(game_folder(game), "gfx/" + name + ".gfx");
}

// A game name the player typed names a folder in the root folder, never one elsewhere: a name
// with "/", "\\", a control character, or that is "..", names no game.
inline bool is_game_folder_name(std::string_view name) {
  if (name == "..") return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\') return false;
  }
  return true;
}

}  // namespace kovarn
