// Savegames: copies of the working files `inv` and `tim` and a record of the score, the room and
// the step counter, stored as NAME.inv, NAME.tim and NAME.sav in the game's saves folder, each
// replaced whole with the others (see savegame.h for how).
#include "interpreter/savegame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_writes.h"
#include "files/savegame_files.h"
#include "files/script_file.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/script_format.h"
#include "interpreter/working_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

// "./<game>/saves/<name>" in the root folder: the savegame's files are this with ".inv", ".tim"
// and ".sav".
std::filesystem::path savegame_base(const Game& game, const std::string& name) {
  return in_root(game, "saves/" + name);
}

// The script lines of a file's bytes, each followed by CR LF; lines beginning with "#" are
// left out.
std::string script_lines_of(std::string_view bytes) {
  ScriptFile file = ScriptFile::from_text(bytes);
  std::string text;
  while (std::optional<std::string> line = read_script_line(file)) {
    text += *line;
    text += line_end;
  }
  return text;
}

std::string savegame_record(const GameState& state) {
  std::string record = number_text(state.score) + " ";
  record += line_end;
  // A name with a comma is quoted, so that reading it back takes it whole.
  const bool quoted = state.room_name.find(',') != std::string::npos;
  record += quoted ? "\"" + state.room_name + "\"" : state.room_name;
  record += line_end;
  record += number_text(state.steps) + " ";
  record += line_end;
  return record;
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

// Reads the record's score, room name and step counter in this order; false at the first field
// that fails.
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

// The saves folder is used only where it lies inside the game folder: a `saves` that is a link
// out of it (a hostile game leading savegames into the player's other files) is never written
// to or read. The fault, or none.
EntryFault saves_folder_fault(const Game& game) {
  const EntryFault fault = game_entry_fault(game_folder(game), "saves");
  return fault == EntryFault::link_outside || fault == EntryFault::link_loop ? fault
                                                                             : EntryFault::none;
}

// Saving under a refused name fails with this reason.
constexpr std::string_view refused_name_reason = "not a name a savegame can have";

void say_not_saved(Game& game, const std::string& name, const std::string& reason) {
  game.console.print_text("Savegame " + name + " could not be saved: " + reason + ".", true);
}

// A save that failed after its commit: the new savegame counts, and the next LOAD or SAVE of
// it puts it in place (or, should that fail too, LOAD says it is not found).
void say_saved_not_in_place(Game& game, const std::string& name, const std::string& reason) {
  game.console.print_text(
      "Savegame " + name + " was saved but could not be put in place yet: " + reason + ".", true);
}

// The room file of a savegame's room, if it is one: a file whose first script line is the
// room marker.
bool is_room_file(const Game& game, const std::string& room) {
  std::optional<ScriptFile> file = open_room_file(game, room);
  if (!file) return false;
  std::optional<std::string> marker = read_script_line(*file);
  return marker && *marker == room_marker;
}

}  // namespace

SavegameContents savegame_contents(const Game& game) {
  return {script_lines_text(game.inventory), script_lines_text(game.timers),
          savegame_record(game.state)};
}

SavegameWrite write_savegame_at(const std::filesystem::path& base,
                                const SavegameContents& contents) {
  return write_savegame_files(base, {contents.inventory, contents.timers, contents.record});
}

SavegameWrite write_savegame_at(const Game& game, const std::filesystem::path& base) {
  return write_savegame_at(base, savegame_contents(game));
}

bool restore_savegame_at(Game& game, const std::filesystem::path& base) {
  // Everything is read and checked before anything changes: a savegame that cannot be restored
  // whole leaves the game exactly as it was.
  const std::optional<std::array<std::string, 3>> files = read_savegame_files(base);
  if (!files) return false;
  ScriptFile record = ScriptFile::from_text((*files)[2]);
  GameState restored = game.state;
  if (!read_savegame_record(record, restored) || !is_room_file(game, restored.room_name)) {
    return false;
  }
  ensure_written(game, game.inventory.replace(script_lines_of((*files)[0])), game.inventory);
  ensure_written(game, game.timers.replace(script_lines_of((*files)[1])), game.timers);
  game.state = restored;
  return true;
}

bool savegame_name_allowed(std::string_view name) {
  return is_game_folder_name(name) && name.find("..") == std::string_view::npos;
}

void save_game(Game& game, const std::string& name) {
  if (!savegame_name_allowed(name)) {
    say_not_saved(game, name, std::string(refused_name_reason));
    return;
  }
  if (const EntryFault fault = saves_folder_fault(game); fault != EntryFault::none) {
    say_not_saved(game, name, "the saves folder is " + describe(fault));
    return;
  }
  const SavegameWrite written = write_savegame_at(game, savegame_base(game, name));
  if (written) return;
  if (written.committed) {
    say_saved_not_in_place(game, name, written.result.reason());
  } else {
    say_not_saved(game, name, written.result.reason());
  }
}

Outcome load_savegame(Game& game, const std::string& name) {
  if (!savegame_name_allowed(name) || saves_folder_fault(game) != EntryFault::none ||
      !restore_savegame_at(game, savegame_base(game, name))) {
    return savegame_not_found(game, name);
  }
  return Outcome::go_to(game.state.room_name);
}

}  // namespace kovarn
