// Paths of a game's files. Each has its name as the game's messages show it, "./" + game name +
// "/" + the file, and the file itself, that name in the game's root folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "interpreter/game_state.h"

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

inline std::filesystem::path action_file_path(const Game& game) {
  return in_root(game, "act.vor");
}

// The path draw_picture is given for a drawing name: "./<game>/gfx/<name>" (it adds ".gfx").
inline std::string picture_path(const GameState& state, std::string_view name) {
  return game_file(state, "gfx/") + std::string(name);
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

// The text of a line from column n (counted from 1) to its end; empty when the line is shorter.
inline std::string text_from_column(std::string_view line, std::size_t column) {
  return column <= line.size() ? std::string(line.substr(column - 1)) : std::string();
}

// At most count characters of a line from column n (counted from 1); fewer when it is shorter.
inline std::string text_at(std::string_view line, std::size_t column, std::size_t count) {
  return column <= line.size() ? std::string(line.substr(column - 1, count)) : std::string();
}

}  // namespace kovarn
