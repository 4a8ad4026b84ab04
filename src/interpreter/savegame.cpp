// Savegames: copies of the working files `inv` and `tim` and a record of the score, the room and
// the step counter, stored as NAME.inv, NAME.tim and NAME.sav in the game's saves folder, each
// replaced whole with the others (see savegame.h for how).
#include "interpreter/savegame.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_writes.h"
#include "files/script_file.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/script_format.h"
#include "interpreter/working_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

// A savegame file is first written completely under this name beside it, then renamed over it.
// The name never ends in ".inv", ".tim" or ".sav", so it is no file of any savegame.
constexpr std::string_view scratch_suffix = ".tmp";

// Names are what the player typed. One that could lead out of the saves folder (as a game name
// could lead out of the current one, or with any "..") is refused: nothing is saved or loaded
// under it.
bool host_allows_name(std::string_view name) {
  return is_game_name(name) && name.find("..") == std::string_view::npos;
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
  std::optional<ScriptFile> file = ScriptFile::open(path, ScriptFile::Links::refused);
  if (!file) return std::nullopt;
  std::string text;
  while (std::optional<std::string> line = read_script_line(*file)) {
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

// The files of one savegame: the three files, their scratch files, and the commit marker.
struct SavegameFiles {
  explicit SavegameFiles(const std::filesystem::path& base)
      : folder(base.parent_path()),
        files{with_suffix(base, ".inv"), with_suffix(base, ".tim"), with_suffix(base, ".sav")},
        marker(with_suffix(base, ".commit")),
        marker_scratch(with_suffix(marker, scratch_suffix)) {
    for (std::size_t i = 0; i < files.size(); ++i)
      scratches[i] = with_suffix(files[i], scratch_suffix);
  }
  std::filesystem::path folder;
  std::array<std::filesystem::path, 3> files;
  std::array<std::filesystem::path, 3> scratches;
  std::filesystem::path marker;
  std::filesystem::path marker_scratch;
};

// A save that stopped after its commit marker was in place: its scratch files are complete, so
// the renames still to do are done. False when one cannot be.
bool finish_pending_save(const SavegameFiles& save) {
  // Only what a save of ours leaves counts: regular files, never a link planted in their place.
  auto is_file = [](const std::filesystem::path& path) {
    return entry_exists(path) && is_regular_or_missing(path);
  };
  if (!is_file(save.marker)) return true;
  for (std::size_t i = 0; i < save.files.size(); ++i) {
    if (is_file(save.scratches[i]) && !rename_file(save.scratches[i], save.files[i])) {
      return false;
    }
  }
  if (!flush_folder(save.folder)) return false;
  remove_file(save.marker);
  return true;
}

// Writes the three files and puts them in place together; false (with errno) when the
// savegame could not be written, the old one then whole.
bool write_savegame(const SavegameFiles& save, const std::array<std::string, 3>& contents) {
  if (!finish_pending_save(save)) return false;
  for (const std::filesystem::path& file : save.files) {
    if (!is_regular_or_missing(file)) {
      errno = EEXIST;  // something that is not a savegame file stands in a file's place
      return false;
    }
  }
  std::size_t written = 0;
  for (; written < save.files.size(); ++written) {
    if (!write_new_file(save.scratches[written], contents[written], Durability::flushed)) break;
  }
  const bool marked = written == save.files.size() &&
                      write_new_file(save.marker_scratch, "", Durability::flushed) &&
                      rename_file(save.marker_scratch, save.marker) && flush_folder(save.folder);
  if (!marked) {
    const int reason = errno;
    for (const std::filesystem::path& scratch : save.scratches) remove_file(scratch);
    remove_file(save.marker_scratch);
    remove_file(save.marker);
    errno = reason;
    return false;
  }
  return finish_pending_save(save);
}

// Saving under a refused name fails with this reason.
constexpr std::string_view refused_name_reason = "not a name a savegame can have";

void say_not_saved(Game& game, const std::string& name, const std::string& reason) {
  game.console.print_text("Savegame " + name + " could not be saved: " + reason + ".", true);
}

// The room file of a savegame's room, if it is one: a file whose first script line is the
// room marker.
bool is_room_file(const Game& game, const std::string& room) {
  std::optional<ScriptFile> file = game.files.open_script(in_root(game, "rooms/" + room + ".rm"));
  if (!file) return false;
  std::optional<std::string> marker = read_script_line(*file);
  return marker && *marker == room_marker;
}

}  // namespace

SavegameContents savegame_contents(const Game& game) {
  return {script_lines_text(game.inventory), script_lines_text(game.timers),
          savegame_record(game.state)};
}

bool write_savegame_at(const std::filesystem::path& base, const SavegameContents& contents) {
  return write_savegame(SavegameFiles(base),
                        {contents.inventory, contents.timers, contents.record});
}

bool write_savegame_at(const Game& game, const std::filesystem::path& base) {
  return write_savegame_at(base, savegame_contents(game));
}

bool restore_savegame_at(Game& game, const std::filesystem::path& base) {
  // Everything is read and checked before anything changes: a savegame that cannot be restored
  // whole leaves the game exactly as it was.
  const SavegameFiles save(base);
  if (!finish_pending_save(save)) return false;
  std::optional<std::string> inventory = file_script_lines(save.files[0]);
  std::optional<std::string> timers = file_script_lines(save.files[1]);
  std::optional<ScriptFile> record = ScriptFile::open(save.files[2], ScriptFile::Links::refused);
  GameState restored = game.state;
  if (!inventory || !timers || !record || !read_savegame_record(*record, restored) ||
      !is_room_file(game, restored.room_name)) {
    return false;
  }
  record.reset();
  ensure_written(game, game.inventory.replace(*std::move(inventory)), game.inventory);
  ensure_written(game, game.timers.replace(*std::move(timers)), game.timers);
  game.state = restored;
  return true;
}

void save_game(Game& game, const std::string& name) {
  if (!host_allows_name(name)) {
    say_not_saved(game, name, std::string(refused_name_reason));
    return;
  }
  if (!write_savegame_at(game, savegame_base(game, name))) {
    say_not_saved(game, name, failure_reason());
  }
}

Outcome load_savegame(Game& game, const std::string& name) {
  if (!host_allows_name(name) || !restore_savegame_at(game, savegame_base(game, name))) {
    return savegame_not_found(game, name);
  }
  return Outcome::go_to(game.state.room_name);
}

}  // namespace kovarn
