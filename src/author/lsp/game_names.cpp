// Finding the names of rooms, pictures, items and timers in a game file's lines.
#include "author/lsp/game_names.h"

#include "author/model/game_facts.h"
#include "interpreter/script_format.h"
#include "text/text.h"

namespace kovarn::author::lsp {

namespace {

// The name is taken as everything from the given column to the end of the line, untrimmed. For
// "GOTO hall" and column 5 it records "hall" with start 5 and end 9.
void add_use(std::vector<NameUse>& uses, NameKind kind, const std::string& line, std::size_t index,
             std::size_t from, bool gives = false) {
  // Drops an empty name, and keeps substr from throwing when the column lies past the end of a
  // short line.
  if (from >= line.size()) return;
  uses.push_back({kind, line.substr(from), index, from, line.size(), gives});
}

// The name a statement's or directive's argument gives, if it names one.
template <typename Form>
void argument_name(const std::string& line, std::size_t index, const Form& form, bool gives,
                   std::vector<NameUse>& uses) {
  const std::optional<NameKind> kind = name_kind(form.argument);
  // Text and points are no names. The form's column counts from 1, with 0 for none, so it is
  // tested before 1 is taken off to get a byte offset.
  if (!kind || form.column == 0) return;
  // DISTIMER ALL stops every timer: it names none.
  if (form.argument == Argument::timer && upper_case(argument_text(line, form)) == "ALL") return;
  add_use(uses, *kind, line, index, form.column - 1, gives);
}

// A line that is no statement adds nothing, so callers may pass lines of plain text.
void statement_names(const std::string& line, std::size_t index, std::vector<NameUse>& uses) {
  const StatementForm* form = statement_form(line);
  if (form == nullptr) return;
  // Only these two give an item. A statement that sets a timer counts as a use, because a timer is
  // given by its block's label.
  const bool gives =
      form->statement == Statement::item || form->statement == Statement::silent_item;
  argument_name(line, index, *form, gives, uses);
}

void directive_names(const std::string& line, std::size_t index, std::vector<NameUse>& uses) {
  const DirectiveForm* form = directive_form(line);
  if (form == nullptr) return;
  argument_name(line, index, *form, form->directive == Directive::give_item, uses);
}

// The blocks' lines: statements, and each timer block's label.
void block_names(const SourceFile& source, const std::vector<Block>& blocks, std::size_t timer,
                 std::vector<NameUse>& uses) {
  for (const Block& block : blocks) {
    // An & label names a timer only below the line that starts the timer part, and not at all when
    // the file has no such part. Starting at column 1 leaves out the &: "&fuse" gives "fuse". The
    // label line must not be empty, since its first character is read.
    const std::string& label = source.lines[block.label].text;
    if (label.front() == '&' && timer != none && block.label > timer) {
      add_use(uses, NameKind::timer, label, block.label, 1, true);
    }
    for (const BodyLine& line : block.body) {
      // A second message may itself be a statement, so it is looked at as well; when it is plain
      // text nothing is added.
      if (line.role == BodyLine::Role::statement || line.role == BodyLine::Role::second_message) {
        statement_names(source.lines[line.index].text, line.index, uses);
      }
    }
  }
}

}  // namespace

// Folds the grammar's arguments into four kinds: an item with a condition before it is still an
// item, and a timer with a count is still a timer. Arguments that name nothing give nullopt.
std::optional<NameKind> name_kind(Argument argument) {
  switch (argument) {
    case Argument::room:
      return NameKind::room;
    case Argument::picture:
      return NameKind::picture;
    case Argument::item:
    case Argument::condition_item:
      return NameKind::item;
    case Argument::count_timer:
    case Argument::timer:
      return NameKind::timer;
    default:
      return std::nullopt;
  }
}

std::string_view kind_word(NameKind kind) {
  switch (kind) {
    case NameKind::picture:
      return "picture";
    case NameKind::item:
      return "item";
    case NameKind::timer:
      return "timer";
    case NameKind::room:
      // Room leaves the switch for the return below it, which also gives a result for a value
      // outside the enumeration.
      break;
  }
  return "room";
}

// Picks the lines to search by the file's path. A picture file, an unknown path or a file the
// model lacks gives an empty list.
std::vector<NameUse> names_in_file(const GameModel& game, const std::string& relative) {
  std::vector<NameUse> uses;
  if (relative == "int.vor") {
    // header_lines holds indices into the header's lines, and the third is the starting room. The
    // whole line is the name, hence column 0.
    if (game.header && game.header_lines.size() >= 3) {
      add_use(uses, NameKind::room, game.header->lines[game.header_lines[2]].text,
              game.header_lines[2], 0);
    }
  } else if (relative == "act.vor") {
    if (game.actions)
      block_names(game.actions->source, game.actions->blocks, game.actions->timer, uses);
  } else if (relative.starts_with("rooms/") && relative.ends_with(".rm")) {
    // Cuts off "rooms/" (6) and ".rm" (3): "rooms/hall.rm" has 13 characters, so 4 are kept from
    // offset 6, "hall".
    const auto found = game.rooms.find(relative.substr(6, relative.size() - 9));
    if (found == game.rooms.end()) return uses;
    const Room& room = found->second;
    if (description_found(room)) {
      // Directives are looked for only in the description, and its comment lines are passed over.
      // The index counts from the top of the file, as NameUse expects.
      for (std::size_t i = description_first(room); i < description_stop(room); ++i) {
        if (!room.source.lines[i].comment()) directive_names(room.source.lines[i].text, i, uses);
      }
    }
    block_names(room.source, room.blocks, room.timer, uses);
  }
  return uses;
}

// The path is built from the name without looking in the model, so the file need not exist.
std::string defining_file(NameKind kind, const std::string& name) {
  if (kind == NameKind::room) return "rooms/" + name + ".rm";
  if (kind == NameKind::picture) return "gfx/" + name + ".gfx";
  return "";
}

// The pointer leads into the model, so it is good only while the model keeps that file unchanged
// in place.
const SourceFile* game_source(const GameModel& game, const std::string& relative) {
  if (relative == "int.vor") return game.header ? &*game.header : nullptr;
  if (relative == "act.vor") return game.actions ? &game.actions->source : nullptr;
  if (relative.starts_with("rooms/") && relative.ends_with(".rm")) {
    const auto found = game.rooms.find(relative.substr(6, relative.size() - 9));
    return found != game.rooms.end() ? &found->second.source : nullptr;
  }
  if (relative.starts_with("gfx/") && relative.ends_with(".gfx")) {
    const auto found = game.pictures.find(relative.substr(4, relative.size() - 8));
    // A picture can be listed without a source, which counts as not found. game_files leaves out
    // the same entries, so each path it lists is found here.
    return found != game.pictures.end() && found->second ? &*found->second : nullptr;
  }
  return nullptr;
}

std::vector<std::string> game_files(const GameModel& game) {
  std::vector<std::string> files;
  if (game.header) files.push_back("int.vor");
  if (game.actions) files.push_back("act.vor");
  for (const auto& [name, room] : game.rooms) files.push_back("rooms/" + name + ".rm");
  for (const auto& [name, picture] : game.pictures) {
    if (picture) files.push_back("gfx/" + name + ".gfx");
  }
  return files;
}

}  // namespace kovarn::author::lsp
