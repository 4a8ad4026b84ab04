// Savegames: copies of the working files `inv` and `tim` and a record of the score, the room and
// the step counter, stored as NAME.inv, NAME.tim and NAME.sav in the game's saves folder.
#include "interpreter/savegame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_writes.h"
#include "files/script_file.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "text/text.h"

namespace kovarn {

namespace {

// A savegame file is first written completely under this name beside it, then renamed over it.
// The name never ends in ".inv", ".tim" or ".sav", so it is no file of any savegame.
constexpr std::string_view scratch_suffix = ".tmp";

// Names are what the player typed. One that could lead out of the saves folder ("/", "\",
// "..") or that holds a control character is refused: nothing is saved or loaded under it.
bool host_allows_name(std::string_view name) {
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\') return false;
  }
  return true;
}

// "./<game>/saves/<name>" in the root folder: the savegame's files are this with ".inv", ".tim"
// and ".sav".
std::filesystem::path savegame_base(const Game& game, const std::string& name) {
  return in_root(game, "saves/" + name);
}

std::filesystem::path with_suffix(const std::filesystem::path& base, std::string_view suffix) {
  std::filesystem::path path = base;
  path += suffix;
  return path;
}

// The script lines of a file, each followed by CR LF; lines beginning with "#" are left out.
// nullopt when the file cannot be opened.
std::optional<std::string> file_script_lines(const std::filesystem::path& path) {
  std::optional<ScriptFile> file = ScriptFile::open(path);
  if (!file) return std::nullopt;
  std::string text;
  while (std::optional<std::string> line = read_script_line(*file)) {
    text += *line;
    text += line_end;
  }
  return text;
}

// Writes a savegame file completely under the scratch name beside it, then renames it over it.
bool save_file(const std::filesystem::path& path, std::string_view content) {
  return replace_file(path, with_suffix(path, scratch_suffix), content);
}

std::string savegame_record(const GameState& state) {
  std::string record = number_text(state.score) + " ";
  record += line_end;
  record += state.room_name;
  record += line_end;
  record += number_text(state.steps) + " ";
  record += line_end;
  return record;
}

// Replaces a working file with the savegame's copy; false when the copy cannot be read or the
// working file cannot be replaced (it then keeps its old content).
bool restore_copy(const std::filesystem::path& path, LineFile& working_file) {
  std::optional<std::string> text = file_script_lines(path);
  return text && working_file.replace(*std::move(text));
}

void skip_blanks(ScriptFile& record) {
  while (record.peek() == ' ') record.get();
}

// An integer field of the record: from its first character that is no blank to the next blank,
// comma, CR or the end; then blanks and the field's end are consumed. Its text gives the value
// by the number-from-text rule, rounded; nullopt when nothing is left or out of 16-bit range.
std::optional<std::int16_t> read_integer_field(ScriptFile& record) {
  skip_blanks(record);
  if (record.at_end()) return std::nullopt;
  std::string field;
  for (int c = record.peek(); c >= 0 && c != ' ' && c != ',' && c != '\r'; c = record.peek()) {
    field += static_cast<char>(record.get());
  }
  skip_blanks(record);
  consume_field_end(record);
  return round_to_int16(number_from_text(field));
}

// A text field of the record: blanks, tabs and LFs at the start skipped; a quoted field runs to
// the next double quote, then blanks are skipped; otherwise the field runs to the first comma, CR
// or the end, trailing blanks removed. Then the field's end is consumed. nullopt when nothing is
// left.
std::optional<std::string> read_text_field(ScriptFile& record) {
  for (int c = record.peek(); c == ' ' || c == '\t' || c == '\n'; c = record.peek()) record.get();
  if (record.at_end()) return std::nullopt;
  std::string field;
  if (record.peek() == '"') {
    record.get();
    for (int c = record.get(); c >= 0 && c != '"'; c = record.get()) field += static_cast<char>(c);
    skip_blanks(record);
  } else {
    for (int c = record.peek(); c >= 0 && c != ',' && c != '\r'; c = record.peek()) {
      field += static_cast<char>(record.get());
    }
    while (!field.empty() && field.back() == ' ') field.pop_back();
  }
  consume_field_end(record);
  return field;
}

// Reads the record's score, room name and step counter in this order, storing each value as
// soon as its field has been read; false at the first field that fails.
bool read_savegame_record(ScriptFile& record, GameState& state) {
  const std::optional<std::int16_t> score = read_integer_field(record);
  if (!score) return false;
  state.score = *score;
  std::optional<std::string> room = read_text_field(record);
  if (!room) return false;
  state.room_name = *std::move(room);
  const std::optional<std::int16_t> steps = read_integer_field(record);
  if (!steps) return false;
  state.steps = *steps;
  return true;
}

// The one message of a savegame that cannot be restored; play goes on in the same room.
Outcome savegame_not_found(Game& game, const std::string& name) {
  game.console.print_text("Savegame " + name + " not found.", true);
  return Outcome::carry_on();
}

}  // namespace

void save_game(Game& game, const std::string& name) {
  if (!host_allows_name(name)) return;
  // Each file is replaced on its own, so one that cannot be written keeps its old content whole
  // and the others are still written. Nothing is reported.
  const std::filesystem::path base = savegame_base(game, name);
  save_file(with_suffix(base, ".inv"), script_lines_text(game.inventory));
  save_file(with_suffix(base, ".tim"), script_lines_text(game.timers));
  save_file(with_suffix(base, ".sav"), savegame_record(game.state));
}

Outcome load_savegame(Game& game, const std::string& name) {
  if (!host_allows_name(name)) return savegame_not_found(game, name);
  // A damaged savegame keeps what was restored before the failure: the inventory, then the
  // timers, then the values of the record one by one.
  const std::filesystem::path base = savegame_base(game, name);
  if (!restore_copy(with_suffix(base, ".inv"), game.inventory)) {
    return savegame_not_found(game, name);
  }
  if (!restore_copy(with_suffix(base, ".tim"), game.timers)) {
    return savegame_not_found(game, name);
  }
  std::optional<ScriptFile> record = ScriptFile::open(with_suffix(base, ".sav"));
  if (!record || !read_savegame_record(*record, game.state)) {
    return savegame_not_found(game, name);
  }
  record.reset();
  return Outcome::go_to(game.state.room_name);
}

}  // namespace kovarn
