// explore's tables, read once from the game's model.
#include "author/explore/tables.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "author/model/game_facts.h"
#include "files/game_folder.h"
#include "interpreter/command_loop.h"
#include "interpreter/script_format.h"
#include "text/text.h"

namespace kovarn::author::explorer {

namespace fs = std::filesystem;

namespace {

std::vector<std::size_t> line_starts(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == 26) break;
    if (c != '\0') text += c;
  }
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') continue;
    std::size_t next = i + 1;
    if (next < text.size() && text[next] == '\n') ++next;
    if (next < text.size()) starts.push_back(next);
  }
  return starts;
}

// A block that changes nothing but the screen: every line it can run is a SAY, a WAIT, a CHKITEM
// or no statement, and it ends at its END whatever CHKITEM skips. Running it is the same as a
// command no block answers.
bool is_inert(const Block& block) {
  if (!block.ended || !block.short_items.empty()) return false;
  for (const BodyLine& line : block.body) {
    if (line.role == BodyLine::Role::conditional_end) return false;
    if (line.role != BodyLine::Role::statement && line.role != BodyLine::Role::second_message) {
      continue;
    }
    switch (line.statement) {
      case Statement::none:
      case Statement::say:
      case Statement::wait:
      case Statement::check_item:
        break;
      default:
        return false;
    }
  }
  return true;
}

void add_id(std::vector<std::string>& names, std::unordered_map<std::string, std::uint16_t>& ids,
            const std::string& name) {
  if (ids.count(name) != 0 || names.size() >= unknown_id) return;
  ids.emplace(name, static_cast<std::uint16_t>(names.size()));
  names.push_back(name);
}

// The items, timer labels, SCORE lines and pictures the game's lines can name, from its facts.
void note_facts(Tables& tables, const GameFacts& facts) {
  std::unordered_map<const SourceFile*, std::size_t> file_of;
  for (std::size_t f = 0; f < tables.files.size(); ++f) file_of.emplace(tables.files[f].source, f);
  const auto note_count = [&](const std::string& count) {
    tables.has_timers = true;
    const double steps = number_from_text(count);
    if (steps >= 1) tables.shortest_count = std::min(tables.shortest_count, int(steps));
  };
  for (const LineFact& line : facts.lines) {
    if (line.second_message) continue;
    if (line.gives_item()) add_id(tables.items, tables.item_ids, line.argument);
    if (line.sets_timer()) {
      add_id(tables.labels, tables.label_ids, line.argument);
      note_count(line.count);
    }
    if (line.draws()) tables.named_pictures.insert(line.argument);
    const auto file = file_of.find(line.place.file);
    if (line.statement == Statement::score && file != file_of.end()) {
      tables.score_lines.emplace(line_ref(file->second, line.place.index),
                                 tables.score_lines.size());
    }
  }
}

std::string label_text(const SourceFile& source, const Block& block) {
  return source.lines[block.label].text;
}

}  // namespace

fs::path in_memory(const Tables& tables, const std::string& name) {
  return tables.root / ("./" + tables.game_name + "/" + name);
}

namespace {

void note_timer_blocks(Tables& tables, std::size_t file, const SourceFile& source,
                       const std::vector<Block>& blocks) {
  for (const Block& block : blocks) {
    if (!source.lines[block.label].text.starts_with('&')) continue;
    for (std::size_t i = block.label + 1; i <= block.stop && i < source.lines.size(); ++i) {
      tables.timer_lines.insert(line_ref(file, i));
    }
  }
}

// The game file name, read by the folder rule from the game folder (only looked for when content
// is not needed), put into memory.
// A file the editor holds is taken as the editor has it.
void put_file(Tables& tables, const GameModel& model, const std::string& name, bool content) {
  std::string bytes;
  if (const auto held = model.held.find(name); content && held != model.held.end()) {
    bytes = held->second;
  } else if (content) {
    bytes = read_game_file(model.folder, name).bytes.value_or("");
  }
  tables.files_in_memory.put(in_memory(tables, name), std::move(bytes));
}

}  // namespace

namespace {

// The header's starting room, prompt prefix and maximum score; false, with the problem, when the
// game cannot be played.
bool read_header(Tables& tables, const GameModel& model, std::string& problem) {
  if (!model.header || model.header_lines.size() < header_lines) {
    problem = "the game header int.vor cannot be read";
    return false;
  }
  const auto header_line = [&](int n) { return model.header->lines[model.header_lines[n]].text; };
  if (header_line(0) != game_marker) {
    problem = "int.vor is no game header";
    return false;
  }
  tables.start_room = header_line(2);
  tables.prompt_prefix = header_line(3);
  const std::optional<std::int16_t> max = max_score_of(header_line(4));
  if (!max) {
    problem = "the header's maximum score cannot be read";
    return false;
  }
  tables.max_score = *max;
  if (model.rooms.size() >= unknown_id) {
    problem = "the game has more rooms than a search can tell apart (65,534)";
    return false;
  }

  return true;
}

// The files of the game: their blocks, the names and lines a state can hold, and their bytes in
// memory.
void read_files(Tables& tables, const GameModel& model) {
  tables.files.emplace_back();
  if (model.actions) {
    tables.files[0].source = &model.actions->source;
    note_timer_blocks(tables, 0, model.actions->source, model.actions->blocks);
    for (const Block& block : model.actions->blocks) {
      if (block.findable && block.first) {
        tables.files[0].blocks.emplace(label_text(model.actions->source, block), block.label);
      }
    }
    put_file(tables, model, "act.vor", true);
  }
  for (const auto& [name, room] : model.rooms) {
    const std::size_t r = tables.rooms.size();
    tables.room_ids.emplace(name, static_cast<std::uint16_t>(r));
    tables.room_names.push_back(name);
    tables.rooms.push_back(&room);
    tables.room_titles.push_back(room.title != none ? room.source.lines[room.title].text : "");
    FileTable file;
    file.source = &room.source;
    for (const Block& block : room.blocks) {
      if (block.findable && block.first)
        file.blocks.emplace(label_text(room.source, block), block.label);
    }
    tables.files.push_back(std::move(file));
    put_file(tables, model, room.source.relative.generic_string(), true);
  }
  put_file(tables, model, "int.vor", true);
  // Pictures are only looked for: a screen without pixels never reads them.
  for (const auto& [name, source] : model.pictures) {
    put_file(tables, model, "gfx/" + name + ".gfx", false);
  }
  for (std::size_t f = 0; f < tables.files.size(); ++f) {
    const std::string* bytes = tables.files_in_memory.find(in_memory(
        tables, f == 0 ? std::string("act.vor") : "rooms/" + tables.room_names[f - 1] + ".rm"));
    if (bytes != nullptr) tables.files[f].starts = line_starts(*bytes);
  }
  tables.facts = gather_facts(model);
  note_facts(tables, tables.facts);
  add_id(tables.items, tables.item_ids, "");
  // Held once: every worker's store shares the game's files and keeps only its working files.
  tables.files_in_memory.share();
}

// What a block does when its command is played, for telling blocks with the same lines apart:
// the lines of a block that ends, or its place for one that does not.
std::string block_body(const SourceFile& source, const Block& block, std::size_t file) {
  if (!block.ended) return std::to_string(file) + ":" + std::to_string(block.label);
  std::string body;
  for (std::size_t i = block.label + 1; i <= block.stop; ++i) body += source.lines[i].text + "\n";
  return body;
}

// A command block of act.vor as every room that does not answer its command itself meets it,
// looked at once for all the rooms.
struct ActCommand {
  std::string command;
  std::optional<std::string> typed;  // nullopt: no line a player types reaches it
  bool inert = false;
  int body = -1;  // the block's lines, numbered: blocks with the same lines share a number
};

std::vector<ActCommand> act_commands(const GameModel& model,
                                     std::unordered_map<std::string, int>& body_ids) {
  std::vector<ActCommand> commands;
  if (!model.actions) return commands;
  std::set<std::string> seen;
  for (const Block& block : model.actions->blocks) {
    const std::string label = label_text(model.actions->source, block);
    if (label.empty() || label.front() != '@' || !block.findable || !block.first) continue;
    ActCommand act;
    act.command = label.substr(1);
    if (!seen.insert(act.command).second) continue;
    act.typed = line_typed_for(act.command);
    act.inert = is_inert(block);
    if (act.typed && !act.inert) {
      act.body = body_ids
                     .try_emplace(block_body(model.actions->source, block, 0),
                                  static_cast<int>(body_ids.size()))
                     .first->second;
    }
    commands.push_back(std::move(act));
  }
  return commands;
}

// act.vor's moves in a room that answers the commands in room_commands itself and whose own
// blocks have the lines numbered in room_bodies: a command the room answers is the room's, and a
// block with the same lines as one before it does the same (one move for them).
void add_act_moves(const std::vector<ActCommand>& act, const std::set<std::string>& room_commands,
                   const std::unordered_set<int>& room_bodies, std::vector<Move>& moves) {
  std::unordered_set<int> bodies;
  for (const ActCommand& command : act) {
    if (!command.typed || command.inert || room_commands.count(command.command) != 0) continue;
    if (room_bodies.count(command.body) != 0 || !bodies.insert(command.body).second) continue;
    moves.push_back({command.command, *command.typed});
  }
}

// A command no block answers, and each room's moves.
void make_moves(Tables& tables, const GameModel& model) {
  // A command no block answers: the first of Z, ZZ, ... that is no label anywhere.
  std::set<std::string> all_labels;
  for (const FileTable& file : tables.files) {
    for (const auto& [label, line] : file.blocks) all_labels.insert(label);
  }
  tables.unanswered = "Z";
  while (all_labels.count("@" + tables.unanswered) != 0) tables.unanswered += "Z";

  // act.vor's commands are looked at once: most rooms meet them all the same way, and those
  // moves are made once for them.
  std::unordered_map<std::string, int> body_ids;
  const std::vector<ActCommand> act = act_commands(model, body_ids);
  std::vector<Move> act_moves;
  add_act_moves(act, {}, {}, act_moves);
  std::unordered_set<std::string> act_command_names;
  for (const ActCommand& command : act) act_command_names.insert(command.command);

  // Each room's moves: the unanswered command and LOOK, its own commands, then act.vor's that it
  // does not answer itself. A command whose block changes nothing is the unanswered one.
  for (std::size_t r = 0; r < tables.rooms.size(); ++r) {
    const Room& room = *tables.rooms[r];
    // The command no block answers and LOOK come first, so a path that only lets time pass
    // reads "> z; z".
    std::vector<Move> moves{{tables.unanswered, *line_typed_for(tables.unanswered)},
                            {"LOOK", "look"}};
    if (room.action != none) {
      std::set<std::string> seen;
      std::set<std::string> bodies;  // blocks with the same lines do the same: one move for them
      for (const Block& block : room.blocks) {
        const std::string label = label_text(room.source, block);
        if (label.empty() || label.front() != '@' || !block.findable || !block.first) continue;
        const std::string command = label.substr(1);
        const std::optional<std::string> typed = line_typed_for(command);
        if (!seen.insert(command).second || !typed || is_inert(block)) continue;
        if (bodies.insert(block_body(room.source, block, r + 1)).second) {
          moves.push_back({command, *typed});
        }
      }
      bool shared = true;  // the room meets act.vor's commands as every other room does
      std::unordered_set<int> room_bodies;
      for (const std::string& command : seen) {
        shared = shared && act_command_names.count(command) == 0;
      }
      for (const std::string& body : bodies) {
        if (const auto id = body_ids.find(body); id != body_ids.end()) {
          room_bodies.insert(id->second);
          shared = false;
        }
      }
      if (shared) {
        moves.insert(moves.end(), act_moves.begin(), act_moves.end());
      } else {
        add_act_moves(act, seen, room_bodies, moves);
      }
    }
    tables.moves.push_back(std::move(moves));
  }
}

}  // namespace

LineRef line_of(const Tables& tables, const Place& place) {
  for (std::size_t f = 0; f < tables.files.size(); ++f) {
    if (tables.files[f].source == place.file) return line_ref(f, place.index);
  }
  return no_line;
}

std::optional<Tables> make_tables(const GameModel& model, std::string& problem) {
  Tables tables;
  tables.model = &model;
  tables.game_name = model.name;
  if (!read_header(tables, model, problem)) return std::nullopt;
  read_files(tables, model);
  make_moves(tables, model);
  return tables;
}

}  // namespace kovarn::author::explorer
