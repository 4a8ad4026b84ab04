// The names a game's files use and give, found line by line: rooms (GOTO, %P, the header's
// starting room), pictures (%D, LOADDRAW), items and flags (given by ITEM, SITEM and %G, tested
// or taken by CHKITEM, RMITEM, %I, %N and %R) and timers (set by TIMER and %T, stopped by
// DISTIMER, run by their block's label), each with the byte columns the name stands in. The
// language server's navigation, rename, completion and hover are answered from them; a file's
// names are found again only when that file changes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "author/model/game_model.h"
#include "interpreter/script_format.h"

namespace kovarn::author::lsp {

enum class NameKind { room, picture, item, timer };

// The kind of name an argument of the grammar is, if it is a name.
std::optional<NameKind> name_kind(Argument argument);

// "room", "picture", "item", "timer".
std::string_view kind_word(NameKind kind);

struct NameUse {
  NameKind kind = NameKind::room;
  std::string name;
  std::size_t index = 0;  // the line's index in the file's lines
  std::size_t start = 0;  // byte columns in the line, counted from 0
  std::size_t end = 0;
  bool gives = false;  // where an item is given or a timer's block is labelled
};

// The names used in one file of the game (relative below the folder).
std::vector<NameUse> names_in_file(const GameModel& game, const std::string& relative);

// The file that defines a room or a picture ("rooms/NAME.rm", "gfx/NAME.gfx"); "" for others.
std::string defining_file(NameKind kind, const std::string& name);

// A game file of the model by its path below the folder, or nullptr.
const SourceFile* game_source(const GameModel& game, const std::string& relative);

// Every game file the model holds, by path below the folder.
std::vector<std::string> game_files(const GameModel& game);

}  // namespace kovarn::author::lsp
