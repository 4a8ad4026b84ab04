// The explorer: the game's tables read once from its model, the worker that plays one command
// from a state in a game context of its own (files in memory, a screen without pixels), the
// breadth-first search over layers in parallel, and the findings drawn from the state graph.
#include "author/explore/explore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "console/console.h"
#include "console/host.h"
#include "console/program_end.h"
#include "files/file_store.h"
#include "files/game_folder.h"
#include "files/line_file.h"
#include "interpreter/actions.h"
#include "interpreter/command_loop.h"
#include "interpreter/game_files.h"
#include "interpreter/game_state.h"
#include "interpreter/outcome.h"
#include "interpreter/rooms.h"
#include "interpreter/script_format.h"
#include "interpreter/timers.h"
#include "text/text.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// A line of a game file: file 0 is act.vor, file 1 + r the room of index r; 0 for none.
using LineRef = std::uint64_t;
constexpr LineRef no_line = 0;
LineRef line_ref(std::size_t file, std::size_t line) {
  return (static_cast<LineRef>(file + 1) << 32) | static_cast<std::uint32_t>(line);
}
std::size_t ref_file(LineRef ref) {
  return static_cast<std::size_t>(ref >> 32) - 1;
}
std::size_t ref_line(LineRef ref) {
  return static_cast<std::size_t>(ref & 0xFFFFFFFF);
}

constexpr std::uint16_t unknown_id = 0xFFFF;
constexpr std::int16_t steps_dropped = INT16_MIN;

// Every room's first two moves.
constexpr std::size_t unanswered_move = 0, look_move = 1;

struct Move {
  std::string command;  // upper case, as the command loop looks it up
};

// What one file of the game holds for the search: its model and where its lines start in the
// text play reads (NUL bytes dropped, cut at a Ctrl-Z).
struct FileTable {
  const SourceFile* source = nullptr;
  std::vector<std::size_t> starts;
  std::unordered_map<std::string, std::size_t> blocks;  // label -> its line, for blocks found
};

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

bool is_built_in(const std::string& command) {
  return command == "QUIT" || command == "LOOK" || command == "INV" ||
         command.compare(0, 4, "SAVE") == 0 || command.compare(0, 4, "LOAD") == 0;
}

// A command a player can type that reaches this label: the text answer of the typed line is the
// command itself, and no built-in command takes it first.
bool is_typeable(const std::string& command) {
  if (command.empty() || command.size() > 255 || command != upper_case(command)) return false;
  if (command.front() == ' ' || command.front() == '\t' || command.front() == '"') return false;
  if (command.back() == ' ') return false;
  for (const char c : command) {
    if (c == ',' || static_cast<unsigned char>(c) < 32) return false;
  }
  return !is_built_in(command);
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

struct Tables {
  const GameModel* model = nullptr;
  fs::path root{"/kovarn-explore"};
  std::string game_name;
  std::vector<std::string> room_names;
  std::unordered_map<std::string, std::uint16_t> room_ids;
  std::vector<const Room*> rooms;
  std::vector<std::string> room_titles;
  std::vector<FileTable> files;            // 0: act.vor, 1 + r: rooms
  std::vector<std::vector<Move>> moves;    // per room, in the fixed order
  std::vector<std::string> items, labels;  // what a state names by number
  std::unordered_map<std::string, std::uint16_t> item_ids, label_ids;
  std::unordered_map<LineRef, std::size_t> score_lines;  // SCORE line -> its bit
  std::unordered_set<LineRef> timer_lines;               // the lines of act.vor's timer blocks
  bool has_timers = false;
  int shortest_count = 99;  // the smallest positive count a timer is set with
  MemoryStore files_in_memory;
  std::string prompt_prefix;
  std::int16_t max_score = 0;
  std::string start_room;
  std::string unanswered;  // a command no block answers
};

void add_id(std::vector<std::string>& names, std::unordered_map<std::string, std::uint16_t>& ids,
            const std::string& name) {
  if (ids.count(name) != 0 || names.size() >= unknown_id) return;
  ids.emplace(name, static_cast<std::uint16_t>(names.size()));
  names.push_back(name);
}

// The items, timer labels and SCORE lines a file's lines can name.
void note_lines(Tables& tables, std::size_t file, const SourceFile& source) {
  for (std::size_t i = 0; i < source.lines.size(); ++i) {
    const std::string& text = source.lines[i].text;
    if (source.lines[i].comment()) continue;
    switch (statement_of(text)) {
      case Statement::item:
        add_id(tables.items, tables.item_ids, text_from_column(text, 6));
        break;
      case Statement::silent_item:
        add_id(tables.items, tables.item_ids, text_from_column(text, 7));
        break;
      case Statement::timer: {
        tables.has_timers = true;
        add_id(tables.labels, tables.label_ids, text_from_column(text, 10));
        const double count = number_from_text(text_at(text, 7, 2));
        if (count >= 1) tables.shortest_count = std::min(tables.shortest_count, int(count));
        break;
      }
      case Statement::score:
        tables.score_lines.emplace(line_ref(file, i), tables.score_lines.size());
        break;
      default:
        break;
    }
    const std::string_view directive = std::string_view(text).substr(0, 2);
    if (directive == "%G") add_id(tables.items, tables.item_ids, text_from_column(text, 4));
    if (directive == "%T") {
      tables.has_timers = true;
      add_id(tables.labels, tables.label_ids, text_from_column(text, 7));
      const double count = number_from_text(text_at(text, 4, 2));
      if (count >= 1) tables.shortest_count = std::min(tables.shortest_count, int(count));
    }
  }
}

std::string label_text(const SourceFile& source, const Block& block) {
  return source.lines[block.label].text;
}

fs::path in_memory(const Tables& tables, const std::string& name) {
  return tables.root / ("./" + tables.game_name + "/" + name);
}

void note_timer_blocks(Tables& tables, std::size_t file, const SourceFile& source,
                       const std::vector<Block>& blocks) {
  for (const Block& block : blocks) {
    if (source.lines[block.label].text.compare(0, 1, "&") != 0) continue;
    for (std::size_t i = block.label + 1; i <= block.stop && i < source.lines.size(); ++i) {
      tables.timer_lines.insert(line_ref(file, i));
    }
  }
}

// The game file name, read by the folder rule from the game folder (only looked for when content
// is not needed), put into memory.
void put_file(Tables& tables, const GameModel& model, const std::string& name, bool content) {
  std::string bytes;
  if (const auto held = model.held.find(name); content && held != model.held.end()) {
    bytes = held->second;
  } else if (content) {
    bytes = read_game_file(model.folder, name).bytes.value_or("");
  }
  tables.files_in_memory.put(in_memory(tables, name), std::move(bytes));
}

std::optional<Tables> make_tables(const GameModel& model, std::string& problem) {
  Tables tables;
  tables.model = &model;
  tables.game_name = model.name;
  if (!model.header || model.header_lines.size() < header_lines) {
    problem = "the game header int.vor cannot be read";
    return std::nullopt;
  }
  const auto header_line = [&](int n) { return model.header->lines[model.header_lines[n]].text; };
  if (header_line(0) != game_marker) {
    problem = "int.vor is no game header";
    return std::nullopt;
  }
  tables.start_room = header_line(2);
  tables.prompt_prefix = header_line(3);
  const std::optional<std::int16_t> max = max_score_of(header_line(4));
  if (!max) {
    problem = "the header's maximum score cannot be read";
    return std::nullopt;
  }
  tables.max_score = *max;
  if (model.rooms.size() >= unknown_id) {
    problem = "the game has more rooms than a search can tell apart (65,534)";
    return std::nullopt;
  }

  tables.files.emplace_back();
  if (model.actions) {
    tables.files[0].source = &model.actions->source;
    note_lines(tables, 0, model.actions->source);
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
    note_lines(tables, r + 1, room.source);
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
  add_id(tables.items, tables.item_ids, "");
  // Held once: every worker's store shares the game's files and keeps only its working files.
  tables.files_in_memory.share();

  // A command no block answers: the first of Z, ZZ, ... that is no label anywhere.
  std::set<std::string> all_labels;
  for (const FileTable& file : tables.files) {
    for (const auto& [label, line] : file.blocks) all_labels.insert(label);
  }
  tables.unanswered = "Z";
  while (all_labels.count("@" + tables.unanswered) != 0) tables.unanswered += "Z";

  // Each room's moves: the unanswered command and LOOK, its own commands, then act.vor's that it
  // does not answer itself. A command whose block changes nothing is the unanswered one.
  for (std::size_t r = 0; r < tables.rooms.size(); ++r) {
    const Room& room = *tables.rooms[r];
    // The command no block answers and LOOK come first, so a path that only lets time pass
    // reads "> z; z".
    std::vector<Move> moves{{tables.unanswered}, {"LOOK"}};
    std::set<std::string> seen;
    std::set<std::string> bodies;  // blocks with the same lines do the same: one move for them
    auto consider = [&](const SourceFile& source, const Block& block, std::size_t file) {
      const std::string label = label_text(source, block);
      if (label.empty() || label.front() != '@' || !block.findable || !block.first) return;
      const std::string command = label.substr(1);
      if (!seen.insert(command).second || !is_typeable(command)) return;
      if (is_inert(block)) {
        return;  // the same as the command no block answers
      }
      std::string body;
      if (block.ended) {
        for (std::size_t i = block.label + 1; i <= block.stop; ++i)
          body += source.lines[i].text + "\n";
      } else {
        body = std::to_string(file) + ":" + std::to_string(block.label);
      }
      if (bodies.insert(body).second) moves.push_back({command});
    };
    if (room.action != none) {
      for (const Block& block : room.blocks) consider(room.source, block, r + 1);
      if (model.actions) {
        for (const Block& block : model.actions->blocks) consider(model.actions->source, block, 0);
      }
    }
    tables.moves.push_back(std::move(moves));
  }
  return tables;
}

// What one command did on its way from one state to the next.
struct Transition {
  std::vector<LineRef> scores;  // the SCORE lines run, in order
  LineRef cause = no_line;      // the first line that changed the items, timers or room
  LineRef end = no_line;        // the WIN or LOSE line
  LineRef pass = no_line;       // the %P line of an endless pass
  enum class End : std::uint8_t { none, won, lost, failed, endless } ended = End::none;
  std::uint8_t presses = 0;
  std::string message;  // what a failure printed last
};

class ExploreHost : public Host {
 public:
  void show(const Screen&) override {}
  std::string poll_key() override {
    ++presses;
    return " ";
  }
  void wait_key() override {}
  // "Try again?" answered Y, which returns to the driver as a restart instead of ending the
  // program; the search ends the path there.
  std::string read_key() override {
    yes_ = !yes_;
    return yes_ ? "Y" : "\r";
  }
  void beep() override {}
  void transcript(std::string_view bytes) override {
    if (text.size() < 4096) text.append(bytes);
  }
  int presses = 0;
  std::string text;

 private:
  bool yes_ = false;
};

// What the worker's games reached, merged once the search is over.
// A command block is reached wherever its room is: the player can always type its command, so
// only the rooms entered and the timer blocks run are kept.
struct Coverage {
  std::vector<char> rooms;
  std::set<LineRef> blocks;
  std::set<std::string> pictures;
  void merge(const Coverage& other) {
    rooms.resize(std::max(rooms.size(), other.rooms.size()), 0);
    for (std::size_t r = 0; r < other.rooms.size(); ++r) rooms[r] = rooms[r] || other.rooms[r];
    blocks.insert(other.blocks.begin(), other.blocks.end());
    pictures.insert(other.pictures.begin(), other.pictures.end());
  }
  bool entered(std::size_t room) const { return room < rooms.size() && rooms[room]; }
};

void put16(std::string& key, std::uint16_t value) {
  key += static_cast<char>(value & 0xFF);
  key += static_cast<char>(value >> 8);
}

std::uint16_t get16(std::string_view key, std::size_t& at) {
  const auto low = static_cast<unsigned char>(key[at]);
  const auto high = static_cast<unsigned char>(key[at + 1]);
  at += 2;
  return static_cast<std::uint16_t>(low | (high << 8));
}

void put_name(std::string& key, const std::unordered_map<std::string, std::uint16_t>& ids,
              const std::string& name) {
  const auto found = ids.find(name);
  if (found != ids.end()) {
    put16(key, found->second);
    return;
  }
  put16(key, unknown_id);
  put16(key, static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), 0xFFFF)));
  key.append(name, 0, 0xFFFF);
}

// Passes over a name without reading it.
void skip_name(std::string_view key, std::size_t& at) {
  if (get16(key, at) == unknown_id) at += get16(key, at);
}

// A state key: the room, the score and the step counter (two bytes each), the items (a count,
// then their names), the timers (a count, then each one's due step and name), and how the move
// into the state ended (one byte).
constexpr std::size_t key_score_at = 2;
constexpr std::size_t key_steps_at = 4;
constexpr std::size_t key_items_at = 6;

std::uint16_t room_of(std::string_view key) {
  std::size_t at = 0;
  return get16(key, at);
}

std::int16_t score_of(std::string_view key) {
  std::size_t at = key_score_at;
  return static_cast<std::int16_t>(get16(key, at));
}

// Where the key's timers begin: after its items.
std::size_t timers_at(std::string_view key) {
  std::size_t at = key_items_at;
  const std::uint16_t items = get16(key, at);
  for (std::uint16_t i = 0; i < items; ++i) skip_name(key, at);
  return at;
}

std::string get_name(std::string_view key, std::size_t& at, const std::vector<std::string>& names) {
  const std::uint16_t id = get16(key, at);
  if (id != unknown_id) return names[id];
  const std::uint16_t length = get16(key, at);
  std::string name(key.substr(at, length));
  at += length;
  return name;
}

// One game context of the search: plays one command from a state and tells the state after it.
class Worker : public PlayObserver {
 public:
  explicit Worker(const Tables& tables)
      : tables_(tables),
        store_(tables.files_in_memory),
        console_(host_),
        game_(console_, tables.root, store_) {
    console_.screen().set_draws_pixels(false);
    coverage.rooms.assign(tables.rooms.size(), 0);
    room_files_.resize(tables.rooms.size());
    game_.observer = this;
    game_.state.game_name = tables.game_name;
    game_.state.prompt_prefix = tables.prompt_prefix;
    game_.state.max_score = tables.max_score;
  }

  // The state at the first command; its transition tells how the start went.
  std::string start(std::int16_t& steps, Transition& transition) {
    begin(transition);
    restored_ = false;
    GameState& state = game_.state;
    state.score = 0;
    state.steps = 0;
    game_.inventory.replace(std::string(line_end));
    game_.timers.replace("");
    host_.presses = 1;  // the key after "... loaded successfully. Press any key..."
    play([&] { return Outcome::go_to(tables_.start_room); });
    return finish(steps);
  }

  // The state after typing the room's move from the state key.
  std::string step(const std::string& key, std::int16_t steps_now, std::size_t move,
                   std::int16_t& steps, Transition& transition) {
    restore(key, steps_now);
    begin(transition);
    const std::string& command = tables_.moves[room_][move].command;
    play([&] {
      GameState& state = game_.state;
      state.steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(state.steps + 1));
      Outcome ticked = tick_timers(game_);
      if (ticked.leaves_room()) return ticked;
      CommandResult result = carry_out(game_, command);
      if (!result.counts_as_step) {
        state.steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(state.steps - 1));
      }
      return std::move(result.outcome);
    });
    return finish(steps);
  }

  // Whether LOOK from this state could change it: only a timer due at the next step can.
  bool look_matters(const std::string& key, std::int16_t steps_now) const {
    const std::string_view view(key);
    std::size_t at = timers_at(view);
    const std::uint16_t timers = get16(view, at);
    for (std::uint16_t i = 0; i < timers; ++i) {
      const auto due = static_cast<std::int16_t>(get16(view, at));
      skip_name(view, at);
      if (due == steps_now + 1) return true;
    }
    return false;
  }

  // The state after a command that changes nothing when no timer falls due at its step: the
  // same state one step on, with no need to play it.
  std::string pass_step(const std::string& key, std::int16_t steps_now, std::int16_t& steps) const {
    std::string next = key;
    steps = static_cast<std::int16_t>(steps_now + 1);
    const std::string_view view(key);
    std::size_t at = timers_at(view);
    const std::uint16_t live = get16(view, at);
    const bool steps_count =
        live > 0 || (tables_.has_timers && steps + tables_.shortest_count <= 99);
    const auto kept = static_cast<std::uint16_t>(steps_count ? steps : steps_dropped);
    next[key_steps_at] = static_cast<char>(kept & 0xFF);
    next[key_steps_at + 1] = static_cast<char>(kept >> 8);
    return next;
  }

  Coverage coverage;

 private:
  void begin(Transition& transition) {
    transition_ = &transition;
    host_.presses = 0;
    host_.text.clear();
    entries_.clear();
  }

  template <typename Command>
  void play(Command command) {
    try {
      Outcome next = command();
      settle(std::move(next));
    } catch (const ProgramEnd&) {
      if (transition_->ended == Transition::End::none) {
        transition_->ended = Transition::End::failed;
        transition_->message = last_line(host_.text);
      }
    }
  }

  static std::string last_line(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
  }

  // Follows room changes until the game waits for a command again.
  void settle(Outcome next) {
    const std::size_t limit = 4 * tables_.rooms.size() + 8;
    while (next.next == Outcome::Next::enter_room) {
      entries_.push_back(next.room);
      if (entries_.size() > limit) {
        transition_->ended = Transition::End::endless;
        const auto found = tables_.room_ids.find(entries_.back());
        if (found != tables_.room_ids.end()) transition_->pass = pass_line(found->second);
        return;
      }
      if (game_.room_file && open_room_ < room_files_.size()) {
        room_files_[open_room_] = std::move(game_.room_file);
      }
      game_.room_file.reset();
      open_room_ = unknown_id;
      next = enter_room(game_, next.room);
      const auto entered = tables_.room_ids.find(game_.state.room_name);
      if (entered != tables_.room_ids.end() && game_.room_file) open_room_ = entered->second;
      if (next.next == Outcome::Next::room_not_recognized) {
        transition_->ended = Transition::End::failed;
        transition_->message = "Room " + game_.state.room_name + " not found.";
        return;
      }
    }
  }

  // The room's first "%P" line.
  LineRef pass_line(std::uint16_t room) const {
    const SourceFile& source = tables_.rooms[room]->source;
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
      if (source.lines[i].text.compare(0, 2, "%P") == 0) return line_ref(room + 1, i);
    }
    return no_line;
  }

  void restore(const std::string& key, std::int16_t steps) {
    const std::string_view view(key);
    room_ = room_of(view);
    current_ = room_;
    GameState& state = game_.state;
    state.room_name = tables_.room_names[room_];
    state.room_title = tables_.room_titles[room_];
    state.score = score_of(view);
    state.steps = steps;
    // The last move from this state changed neither items nor timers: they stand as restored.
    if (restored_ && key == restored_key_ && game_.inventory.text() == restored_text_ &&
        game_.timers.text() == restored_timers_ && game_.room_file && open_room_ == room_) {
      return;
    }
    std::string inventory;
    std::size_t at = key_items_at;
    const std::uint16_t items = get16(view, at);
    for (std::uint16_t i = 0; i < items; ++i) {
      inventory += get_name(view, at, tables_.items);
      inventory += line_end;
    }
    restored_items_.assign(view.substr(key_items_at, at - key_items_at));
    std::string timers;
    const std::uint16_t count = get16(view, at);
    for (std::uint16_t i = 0; i < count; ++i) {
      const auto due = static_cast<std::int16_t>(get16(view, at));
      const std::string label = get_name(view, at, tables_.labels);
      char field[8];
      std::snprintf(field, sizeof field, "%02d ", int(due));
      timers += field + label + std::string(line_end);
    }
    game_.inventory.replace_if_changed(std::move(inventory));
    restored_text_ = game_.inventory.text();
    restored_ = true;
    game_.timers.replace_if_changed(std::move(timers));
    restored_timers_ = game_.timers.text();
    restored_key_ = key;
    // The room file is read from memory and never changes, so the one open stays usable.
    if (!game_.room_file || open_room_ != room_) {
      // Room files opened before are kept, one for each room, and put back in place.
      if (game_.room_file && open_room_ < room_files_.size()) {
        room_files_[open_room_] = std::move(game_.room_file);
      }
      if (room_files_[room_]) {
        game_.room_file = std::move(room_files_[room_]);
      } else {
        game_.room_file = store_.open_script(in_root(game_, "rooms/" + state.room_name + ".rm"),
                                             ScriptFile::Links::followed);
      }
      room_files_[room_].reset();
      open_room_ = room_;
    }
  }

  // The state the game is in now, as a key: room, score, step counter where it counts, the
  // items held (in a fixed order) and the timers that can still fall due (in their order).
  // The items held, each once, in a fixed order.
  void put_items(std::string& key) const {
    std::vector<std::pair<std::uint16_t, const std::string*>> items;
    for (const std::string& line : game_.inventory.lines()) {
      const auto found = tables_.item_ids.find(line);
      items.emplace_back(found != tables_.item_ids.end() ? found->second : unknown_id, &line);
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : *a.second < *b.second;
    });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const auto& a, const auto& b) { return *a.second == *b.second; }),
                items.end());
    put16(key, static_cast<std::uint16_t>(items.size()));
    for (const auto& [id, line] : items) put_name(key, tables_.item_ids, *line);
  }

  std::string finish(std::int16_t& steps) {
    const GameState& state = game_.state;
    steps = state.steps;
    std::string key;
    key.reserve(64);
    const auto room = tables_.room_ids.find(state.room_name);
    put16(key, room != tables_.room_ids.end() ? room->second : 0);
    put16(key, static_cast<std::uint16_t>(state.score));
    put16(key, 0);  // the step counter, known once the timers are
    if (restored_ && game_.inventory.text() == restored_text_) {
      // The move left the items as they were: their part of the key is the state's own.
      key += restored_items_;
    } else {
      put_items(key);
    }
    std::size_t live = 0;
    const std::size_t count_at = key.size();
    put16(key, 0);
    for (const std::string& line : game_.timers.lines()) {
      if (!is_script_line(line)) continue;
      const double due = timer_due_step(line);
      if (due <= state.steps) continue;  // its step has passed: it can never fire
      put16(key, static_cast<std::uint16_t>(static_cast<std::int16_t>(due)));
      put_name(key, tables_.label_ids, timer_label(line));
      ++live;
    }
    key[count_at] = static_cast<char>(live & 0xFF);
    key[count_at + 1] = static_cast<char>(live >> 8);
    const bool steps_count =
        live > 0 || (tables_.has_timers && state.steps + tables_.shortest_count <= 99);
    const auto kept = static_cast<std::uint16_t>(steps_count ? state.steps : steps_dropped);
    key[key_steps_at] = static_cast<char>(kept & 0xFF);
    key[key_steps_at + 1] = static_cast<char>(kept >> 8);
    key += static_cast<char>(transition_->ended);
    transition_->presses = static_cast<std::uint8_t>(std::min(host_.presses, 255));
    return key;
  }

  std::size_t file_of(const ScriptFile& file) const {
    if (game_.room_file && &file == &*game_.room_file) return current_room() + 1;
    return 0;
  }
  std::size_t current_room() const { return current_; }

  // PlayObserver
  void room_entered(const std::string& room) override {
    const auto found = tables_.room_ids.find(room);
    if (found == tables_.room_ids.end()) return;
    coverage.rooms[found->second] = 1;
    current_ = found->second;
  }
  void block_run(const std::string& label, bool from_room_file) override {
    if (label.empty() || label.front() != '&') return;
    const std::size_t file = from_room_file ? current_room() + 1 : 0;
    const auto found = tables_.files[file].blocks.find(label);
    if (found != tables_.files[file].blocks.end())
      coverage.blocks.insert(line_ref(file, found->second));
  }
  void item_statement(const std::string&) override {}
  void statement_run(const ScriptFile& file, std::string_view line) override {
    const std::size_t f = file_of(file);
    const std::vector<std::size_t>& starts = tables_.files[f].starts;
    const std::size_t position = file.position();
    if (starts.empty() || position == 0) return;
    const auto next = std::upper_bound(starts.begin(), starts.end(), position - 1);
    const LineRef ref = line_ref(f, static_cast<std::size_t>(next - starts.begin()) - 1);
    switch (statement_of(line)) {
      case Statement::score:
        transition_->scores.push_back(ref);
        break;
      case Statement::go_to:
      case Statement::item:
      case Statement::silent_item:
      case Statement::remove_item:
      case Statement::timer:
      case Statement::cancel_timer:
        // The first change is the one that decides: a GOTO, a lost item, a timer set by a tick
        // before the command ran.
        if (transition_->cause == no_line) transition_->cause = ref;
        break;
      case Statement::win:
      case Statement::lose:
        transition_->end = ref;
        break;
      default:
        break;
    }
  }
  void picture_shown(const std::string& name) override {
    if (coverage.pictures.count(name) == 0) coverage.pictures.insert(name);
  }
  void game_ended(bool won) override {
    transition_->ended = won ? Transition::End::won : Transition::End::lost;
  }

  const Tables& tables_;
  MemoryStore store_;
  ExploreHost host_;
  Console console_;
  Game game_;
  Transition* transition_ = nullptr;
  std::uint16_t room_ = 0;
  std::uint16_t open_room_ = unknown_id;
  std::vector<std::optional<ScriptFile>> room_files_;  // by room, while not the current one
  std::size_t current_ = 0;                            // the room the game is in
  // The inventory as the last restore left it, and the items' part of that state's key.
  bool restored_ = false;
  std::string restored_text_;
  std::string restored_items_;
  std::string restored_timers_;
  std::string restored_key_;
  std::vector<std::string> entries_;
};

enum class Kind : std::uint8_t { open, expanded, won, lost, failed, endless };

// What a state is when a move ends its path, or open (to be expanded) when it does not.
Kind kind_after(Transition::End ended) {
  switch (ended) {
    case Transition::End::won:
      return Kind::won;
    case Transition::End::lost:
      return Kind::lost;
    case Transition::End::failed:
      return Kind::failed;
    case Transition::End::endless:
      return Kind::endless;
    case Transition::End::none:
      break;
  }
  return Kind::open;
}

struct StateInfo {
  std::uint32_t parent = UINT32_MAX;
  std::uint16_t move = 0;
  std::uint16_t room = 0;
  std::uint16_t depth = 0;
  std::int16_t score = 0;
  Kind kind = Kind::open;
  bool open_child = false;  // a move from it led to a state the budget left out
  LineRef cause = no_line;  // of the move into it
  LineRef end = no_line;
};

struct Child {
  std::uint64_t hash = 0;
  std::uint32_t known = UINT32_MAX;  // the state it is, when found in an earlier layer
  std::string key;
  std::int16_t steps = 0;
  std::uint16_t move = 0;
  Transition transition;
};

std::uint64_t hash_key(std::string_view key) {
  // FNV-1a, then a final mix.
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// The states seen so far, by the hash of their key: an open-addressing table of 12 bytes a
// state, so memory follows the state budget. Lookups may run in parallel while nothing is added.
class SeenStates {
 public:
  std::uint32_t find(std::uint64_t hash) const {
    if (slots_.empty()) return UINT32_MAX;
    const std::uint64_t key = hash | 1;  // 0 marks an empty slot
    for (std::size_t i = key & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].hash == key) return slots_[i].id;
      if (slots_[i].hash == 0) return UINT32_MAX;
    }
  }
  void add(std::uint64_t hash, std::uint32_t id) {
    if ((count_ + 1) * 10 > slots_.size() * 7) grow();
    put(hash | 1, id);
    ++count_;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t id = 0;
  } __attribute__((packed));
  void put(std::uint64_t key, std::uint32_t id) {
    std::size_t i = key & mask_;
    while (slots_[i].hash != 0) i = (i + 1) & mask_;
    slots_[i].hash = key;
    slots_[i].id = id;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.hash != 0) put(slot.hash, slot.id);
    }
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

std::string with_thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

class Search {
 public:
  Search(const Tables& tables, const ExploreOptions& options)
      : tables_(tables), options_(options) {}

  ExploreResult run();

 private:
  using Clock = std::chrono::steady_clock;

  void expand_layer(std::size_t begin, std::size_t end);
  void expand_piece(std::size_t begin, std::size_t end);
  void add_child(std::uint32_t parent, Child& child);
  std::vector<std::string> path_to(std::uint32_t state) const;
  std::string path_text(std::uint32_t state) const;
  std::string path_text(std::uint32_t parent, std::uint16_t move) const;
  void findings(ExploreResult& result);
  void soft_locks(ExploreResult& result);
  bool is_goto(LineRef ref) const;
  static constexpr LineRef too_late = ~LineRef{0};
  void unreached(ExploreResult& result);
  std::string walkthrough(std::uint32_t won);
  Finding at(LineRef ref, Severity severity, std::string message) const;
  Finding at_header(int n, Severity severity, std::string message) const;
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

  const Tables& tables_;
  const ExploreOptions& options_;
  Clock::time_point started_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<StateInfo> states_;
  std::vector<std::string> keys_;  // the keys of the layer being expanded and the next
  std::vector<std::int16_t> steps_;
  SeenStates seen_;
  std::vector<std::uint32_t> child_begin_, children_;
  std::size_t score_words_ = 0;
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint64_t> score_bits_;
  std::map<LineRef, std::pair<std::uint32_t, std::uint16_t>> scored_twice_;
  std::map<LineRef, std::pair<std::uint32_t, std::uint16_t>> passes_;
  struct Failure {
    std::uint32_t parent = 0;
    std::uint16_t move = 0;
    std::string message;
  };
  std::map<LineRef, Failure> failures_;
  std::size_t key_base_ = 0;  // the state whose key is keys_[0]
  bool budget_hit_ = false, time_hit_ = false;
  Coverage coverage_;
  Transition start_;
};

void Search::add_child(std::uint32_t parent, Child& child) {
  const Transition& t = child.transition;
  const std::uint64_t h = child.hash;
  // Points earned twice: a SCORE line run again on the path into this state.
  std::vector<std::uint64_t>& bits = bits_;
  std::copy(score_bits_.begin() + parent * score_words_,
            score_bits_.begin() + (parent + 1) * score_words_, bits.begin());
  for (const LineRef line : t.scores) {
    const auto found = tables_.score_lines.find(line);
    if (found == tables_.score_lines.end()) continue;
    std::uint64_t& word = bits[found->second / 64];
    const std::uint64_t bit = std::uint64_t{1} << (found->second % 64);
    if ((word & bit) != 0 && scored_twice_.count(line) == 0) {
      scored_twice_.emplace(line, std::make_pair(parent, child.move));
    }
    word |= bit;
  }
  if (t.ended == Transition::End::endless && passes_.count(t.pass) == 0) {
    passes_.emplace(t.pass, std::make_pair(parent, child.move));
  }
  if (t.ended == Transition::End::failed && failures_.count(t.cause) == 0) {
    failures_.emplace(t.cause, Failure{parent, child.move, t.message});
  }
  if (child.known != UINT32_MAX) {
    children_.push_back(child.known);
    return;
  }
  const std::uint32_t found = seen_.find(h);
  if (found != UINT32_MAX) {
    children_.push_back(found);
    return;
  }
  if (states_.size() >= options_.states) {
    budget_hit_ = true;
    states_[parent].open_child = true;
    return;
  }
  const auto id = static_cast<std::uint32_t>(states_.size());
  seen_.add(h, id);
  StateInfo info;
  info.parent = parent;
  info.move = child.move;
  info.room = room_of(child.key);
  info.depth = static_cast<std::uint16_t>(states_[parent].depth + 1);
  info.score = score_of(child.key);
  info.cause = t.cause;
  info.end = t.end;
  info.kind = kind_after(t.ended);
  states_.push_back(info);
  score_bits_.insert(score_bits_.end(), bits.begin(), bits.end());
  children_.push_back(id);
  keys_.push_back(std::move(child.key));
  steps_.push_back(child.steps);
}

void Search::expand_layer(std::size_t layer_begin, std::size_t layer_end) {
  // A piece of the layer at a time, so the moves waiting to be merged stay few however wide the
  // layer; the pieces are merged in order, so the states are numbered the same way.
  constexpr std::size_t piece = 32768;
  for (std::size_t begin = layer_begin; begin < layer_end && !time_hit_; begin += piece) {
    expand_piece(begin, std::min(layer_end, begin + piece));
  }
  // The keys of this layer are no longer needed.
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(layer_end - key_base_));
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(layer_end - key_base_));
  key_base_ = layer_end;
}

void Search::expand_piece(std::size_t begin, std::size_t end) {
  std::vector<std::vector<Child>> results(end - begin);
  std::vector<char> done(end - begin, 0);
  std::atomic<std::size_t> next{begin};
  std::atomic<bool> stop{false};
  auto work = [&](Worker& worker) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const std::size_t from = next.fetch_add(16);
      if (from >= end) return;
      for (std::size_t s = from; s < std::min(end, from + 16); ++s) {
        if (states_[s].kind != Kind::open) continue;  // a path's end is not played on
        const std::string& key = keys_[s - key_base_];
        const std::int16_t steps_now = steps_[s - key_base_];
        const std::uint16_t room = states_[s].room;
        std::vector<Child>& out = results[s - begin];
        const std::vector<Move>& moves = tables_.moves[room];
        const bool due = worker.look_matters(key, steps_now);
        for (std::size_t m = 0; m < moves.size(); ++m) {
          if (m == look_move && !due) continue;
          Child child;
          child.move = static_cast<std::uint16_t>(m);
          if (m == unanswered_move && !due) {
            child.key = worker.pass_step(key, steps_now, child.steps);
          } else {
            child.key = worker.step(key, steps_now, m, child.steps, child.transition);
          }
          child.hash = hash_key(child.key);
          // States found before are looked up here, in parallel: the table does not change
          // while a piece is expanded.
          const std::uint32_t found = seen_.find(child.hash);
          if (found != UINT32_MAX) {
            child.known = found;
            child.key.clear();
            child.key.shrink_to_fit();
          }
          out.push_back(std::move(child));
        }
        done[s - begin] = 1;
      }
      if ((options_.seconds > 0 && elapsed() > options_.seconds) ||
          (options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed))) {
        stop = true;
      }
    }
  };
  // No more threads than the piece has runs of 16 states for: a narrow layer is played by few.
  const std::size_t useful = std::min(workers_.size(), (end - begin + 15) / 16);
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < useful; ++w) threads.emplace_back(work, std::ref(*workers_[w]));
  work(*workers_[0]);
  for (std::thread& thread : threads) thread.join();
  if (stop) time_hit_ = true;

  // Merged in the order of the states, so the result is the same whatever the threads did.
  for (std::size_t s = begin; s < end; ++s) {
    child_begin_[s] = static_cast<std::uint32_t>(children_.size());
    if (!done[s - begin]) {
      child_begin_[s + 1] = static_cast<std::uint32_t>(children_.size());
      continue;
    }
    states_[s].kind = Kind::expanded;
    for (Child& child : results[s - begin]) add_child(static_cast<std::uint32_t>(s), child);
    child_begin_.resize(states_.size() + 1, static_cast<std::uint32_t>(children_.size()));
    child_begin_[s + 1] = static_cast<std::uint32_t>(children_.size());
  }
}

ExploreResult Search::run() {
  started_ = Clock::now();
  unsigned threads = options_.threads != 0 ? options_.threads : std::thread::hardware_concurrency();
  threads = std::max(1u, threads);
  for (unsigned t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>(tables_));
  score_words_ = (tables_.score_lines.size() + 63) / 64;
  bits_.assign(score_words_, 0);

  std::int16_t steps = 0;
  std::string key = workers_[0]->start(steps, start_);
  StateInfo first;
  first.room = room_of(key);
  first.cause = start_.cause;
  first.end = start_.end;
  first.kind = kind_after(start_.ended);
  first.score = score_of(key);
  states_.push_back(first);
  score_bits_.assign(score_words_, 0);
  for (const LineRef line : start_.scores) {
    const auto found = tables_.score_lines.find(line);
    if (found != tables_.score_lines.end())
      score_bits_[found->second / 64] |= std::uint64_t{1} << (found->second % 64);
  }
  seen_.add(hash_key(key), 0);
  keys_.push_back(std::move(key));
  steps_.push_back(steps);
  child_begin_.assign(2, 0);

  ExploreResult result;
  std::size_t begin = 0;
  int depth = 0;
  bool progress_shown = false;
  while (begin < states_.size()) {
    const std::size_t end = states_.size();
    if (depth >= options_.depth) break;
    // Terminal states are not expanded; they end their paths.
    bool any = false;
    for (std::size_t s = begin; s < end; ++s) any = any || states_[s].kind == Kind::open;
    if (!any) {
      begin = end;
      break;
    }
    expand_layer(begin, end);
    ++depth;
    if (options_.progress && elapsed() > 1.0) {
      std::fprintf(stderr, "\rexplore: %s states, depth %d ",
                   with_thousands(states_.size()).c_str(), depth);
      progress_shown = true;
    }
    begin = end;
    if (budget_hit_ || time_hit_) break;
  }
  if (progress_shown) std::fprintf(stderr, "\r%*s\r", 60, "");
  ExploreSummary& summary = result.summary;
  summary.states = states_.size();
  summary.depth = depth;
  bool left = false;
  for (const StateInfo& info : states_) left = left || info.kind == Kind::open || info.open_child;
  summary.exhausted = !left;
  summary.complete = !budget_hit_ && !time_hit_;
  if (!summary.exhausted) summary.bound = budget_hit_ ? "states" : time_hit_ ? "time" : "depth";
  summary.seconds = elapsed();
  for (const auto& worker : workers_) coverage_.merge(worker->coverage);
  result.searched = true;
  findings(result);
  sort_findings(result.findings);
  return result;
}

std::vector<std::string> Search::path_to(std::uint32_t state) const {
  std::vector<std::string> commands;
  while (state != 0 && state != UINT32_MAX) {
    const StateInfo& info = states_[state];
    commands.push_back(tables_.moves[states_[info.parent].room][info.move].command);
    state = info.parent;
  }
  std::reverse(commands.begin(), commands.end());
  return commands;
}

std::string lower_case(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string join_path(const std::vector<std::string>& commands) {
  if (commands.empty()) return "at the start";
  std::string text = ">";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    text += (i == 0 ? " " : "; ") + lower_case(commands[i]);
  }
  return text;
}

std::string Search::path_text(std::uint32_t state) const {
  return join_path(path_to(state));
}

std::string Search::path_text(std::uint32_t parent, std::uint16_t move) const {
  std::vector<std::string> commands = path_to(parent);
  commands.push_back(tables_.moves[states_[parent].room][move].command);
  return join_path(commands);
}

Finding Search::at(LineRef ref, Severity severity, std::string message) const {
  Finding finding;
  finding.severity = severity;
  finding.message = std::move(message);
  if (ref == no_line) {
    finding.file = tables_.model->header ? tables_.model->header->shown : tables_.model->shown;
    return finding;
  }
  const SourceFile* source = tables_.files[ref_file(ref)].source;
  if (source == nullptr) return finding;
  finding.file = source->shown;
  if (ref_line(ref) < source->lines.size()) finding.line = source->lines[ref_line(ref)].number;
  return finding;
}

Finding Search::at_header(int n, Severity severity, std::string message) const {
  Finding finding;
  finding.severity = severity;
  finding.message = std::move(message);
  const SourceFile& header = *tables_.model->header;
  finding.file = header.shown;
  finding.line = header.lines[tables_.model->header_lines[n]].number;
  return finding;
}

std::string plural(std::size_t n, const std::string& word) {
  return with_thousands(n) + " " + word + (n == 1 ? "" : "s");
}

void Search::findings(ExploreResult& result) {
  std::vector<Finding>& out = result.findings;
  const bool exhausted = result.summary.exhausted;
  // Wins: the shortest, and the shortest of those with the highest score.
  std::uint32_t shortest = UINT32_MAX, best = UINT32_MAX;
  std::int16_t best_any = states_[0].score;
  std::uint32_t best_any_state = 0;
  std::map<LineRef, std::uint32_t> losses;
  for (std::uint32_t s = 0; s < states_.size(); ++s) {
    const StateInfo& info = states_[s];
    if (info.score > best_any) {
      best_any = info.score;
      best_any_state = s;
    }
    if (info.kind == Kind::lost && losses.count(info.end) == 0) losses.emplace(info.end, s);
    if (info.kind != Kind::won) continue;
    if (shortest == UINT32_MAX) shortest = s;
    if (best == UINT32_MAX || info.score > states_[best].score) best = s;
  }
  auto points = [&](std::int16_t score) {
    return std::to_string(score) + " of " + std::to_string(tables_.max_score) + " points";
  };
  if (shortest != UINT32_MAX) {
    const StateInfo& win = states_[shortest];
    out.push_back(at(win.end, Severity::note,
                     "the game can be won in " + plural(win.depth, "command") + " with " +
                         points(win.score) + ": " + path_text(shortest)));
    if (best != shortest) {
      out.push_back(at(states_[best].end, Severity::note,
                       "the highest score a win reaches is " + points(states_[best].score) +
                           ", in " + plural(states_[best].depth, "command") + ": " +
                           path_text(best)));
    }
    if (states_[best].score < tables_.max_score && exhausted) {
      out.push_back(at_header(
          4, Severity::warning,
          "no winning path reaches the maximum score " + std::to_string(tables_.max_score) +
              "; the most a win reaches is " + std::to_string(states_[best].score) +
              " (a maximum of " + std::to_string(states_[best].score) + " would fit)"));
    }
    result.walkthrough = walkthrough(best);
  } else if (exhausted) {
    out.push_back(at_header(2, Severity::error, "no way to WIN from the start"));
  } else if (result.summary.complete) {
    result.no_win_within_bounds =
        at_header(2, Severity::error,
                  "no way to WIN from the start within " +
                      plural(static_cast<std::size_t>(result.summary.depth), "command"));
    out.push_back(*result.no_win_within_bounds);
  } else {
    result.no_win_within_bounds =
        at_header(2, Severity::warning,
                  "no WIN within the search (" + plural(states_.size(), "state") + ", depth " +
                      std::to_string(result.summary.depth) + ")");
    out.push_back(*result.no_win_within_bounds);
  }
  if (best_any > tables_.max_score) {
    out.push_back(at_header(4, Severity::error,
                            "a path reaches a score of " + std::to_string(best_any) +
                                ", more than the maximum " + std::to_string(tables_.max_score) +
                                ": " + path_text(best_any_state)));
  }
  for (const auto& [line, where] : scored_twice_) {
    out.push_back(at(line, Severity::warning,
                     "points earned twice: this SCORE line runs a second time on one path: " +
                         path_text(where.first, where.second)));
  }
  for (const auto& [line, where] : passes_) {
    out.push_back(
        at(line, Severity::error,
           "an endless pass between rooms by %P: " + path_text(where.first, where.second) +
               " never waits for a command again"));
  }
  // The start itself: the header's starting room entered, and what its entry did.
  if (start_.ended == Transition::End::failed) {
    out.push_back(at_header(2, Severity::error,
                            "play ends with a failure (" + start_.message + ") at the start"));
  } else if (start_.ended == Transition::End::endless) {
    out.push_back(at(start_.pass, Severity::error,
                     "an endless pass between rooms by %P at the start: the game never waits "
                     "for a command"));
  }
  for (const auto& [line, failure] : failures_) {
    out.push_back(at(line, Severity::error,
                     "play ends with a failure (" + failure.message + ") after " +
                         path_text(failure.parent, failure.move)));
  }
  for (const auto& [line, state] : losses) {
    out.push_back(at(line, Severity::note, "the game can be lost: " + path_text(state)));
  }
  soft_locks(result);
  unreached(result);
}

// States from which no win can be reached, found backwards from the wins and from every state
// the search left unexplored (which might still lead to one).
bool Search::is_goto(LineRef ref) const {
  const SourceFile* source = tables_.files[ref_file(ref)].source;
  return source != nullptr && ref_line(ref) < source->lines.size() &&
         statement_of(source->lines[ref_line(ref)].text) == Statement::go_to;
}

void Search::soft_locks(ExploreResult& result) {
  const std::size_t n = states_.size();
  std::vector<std::uint32_t> parents_begin(n + 1, 0), parents;
  for (std::size_t s = 0; s < n; ++s) {
    if (states_[s].kind != Kind::expanded) continue;
    for (std::uint32_t c = child_begin_[s]; c < child_begin_[s + 1]; ++c)
      ++parents_begin[children_[c] + 1];
  }
  for (std::size_t s = 0; s < n; ++s) parents_begin[s + 1] += parents_begin[s];
  parents.resize(parents_begin[n]);
  std::vector<std::uint32_t> fill(parents_begin.begin(), parents_begin.end() - 1);
  for (std::size_t s = 0; s < n; ++s) {
    if (states_[s].kind != Kind::expanded) continue;
    for (std::uint32_t c = child_begin_[s]; c < child_begin_[s + 1]; ++c) {
      parents[fill[children_[c]]++] = static_cast<std::uint32_t>(s);
    }
  }
  auto reach_back = [&](auto is_goal) {
    std::vector<char> reached(n, 0);
    std::deque<std::uint32_t> queue;
    for (std::uint32_t s = 0; s < n; ++s) {
      if (is_goal(states_[s])) {
        reached[s] = 1;
        queue.push_back(s);
      }
    }
    while (!queue.empty()) {
      const std::uint32_t s = queue.front();
      queue.pop_front();
      for (std::uint32_t p = parents_begin[s]; p < parents_begin[s + 1]; ++p) {
        if (!reached[parents[p]]) {
          reached[parents[p]] = 1;
          queue.push_back(parents[p]);
        }
      }
    }
    return reached;
  };
  const auto unknown = [](const StateInfo& info) {
    return info.kind == Kind::open || info.open_child;
  };
  const std::vector<char> can_win =
      reach_back([&](const StateInfo& info) { return info.kind == Kind::won || unknown(info); });
  const std::vector<char> can_end = reach_back([&](const StateInfo& info) {
    return info.kind == Kind::won || info.kind == Kind::lost || info.kind == Kind::failed ||
           unknown(info);
  });
  // One finding for each line that leads into such states, with the shortest way in.
  struct Entry {
    std::uint32_t state = 0;
    std::size_t count = 0;
  };
  std::map<std::pair<bool, LineRef>, Entry> entries;
  for (std::uint32_t s = 0; s < n; ++s) {
    const StateInfo& info = states_[s];
    if (info.kind != Kind::expanded || can_win[s]) continue;
    // Only the way in counts: the move from a state that could still be won.
    if (s != 0 && !can_win[info.parent]) continue;
    const bool stuck = !can_end[s];
    LineRef cause = info.cause;
    // A doomed state entered by a move that changed nothing but the room and the clock (or what
    // changed it was a global timer's block): the time ran out. Those are one finding.
    if (!stuck && (cause == no_line || is_goto(cause) || tables_.timer_lines.count(cause) != 0)) {
      cause = too_late;
    }
    if (cause == no_line)
      cause =
          line_ref(info.room + 1,
                   tables_.rooms[info.room]->marker != none ? tables_.rooms[info.room]->marker : 0);
    Entry& entry = entries[{stuck, cause}];
    if (entry.count++ == 0) entry.state = s;
  }
  for (const auto& [what, entry] : entries) {
    const bool stuck = what.first;
    if (what.second == too_late) {
      std::string message =
          "soft-lock (doomed): too late to win: from here on the timers can only end the game in "
          "a loss, on the way " +
          path_text(entry.state);
      if (entry.count > 1)
        message += " (and " + plural(entry.count - 1, "other state") + " like it)";
      result.findings.push_back(at_header(2, Severity::note, message));
      continue;
    }
    std::string message = stuck ? "soft-lock (stuck): from here on the game can never end, won "
                                  "or lost; this line made it so, on the way "
                                : "soft-lock (doomed): from here on the game can only be lost; "
                                  "this line made it so, on the way ";
    message += path_text(entry.state);
    if (entry.count > 1) message += " (and " + plural(entry.count - 1, "other state") + " like it)";
    result.findings.push_back(at(what.second, stuck ? Severity::warning : Severity::note, message));
  }
}

// Rooms, blocks, timers and pictures that no path of the search reaches.
void Search::unreached(ExploreResult& result) {
  const bool complete = result.summary.exhausted;
  const Severity severity = complete ? Severity::warning : Severity::note;
  const std::string within = complete ? "" : " within the search";
  std::set<std::string> named_pictures;
  auto note_pictures = [&](const SourceFile& source) {
    for (const SourceLine& line : source.lines) {
      if (line.comment()) continue;
      if (line.text.compare(0, 2, "%D") == 0) named_pictures.insert(text_from_column(line.text, 4));
      if (statement_of(line.text) == Statement::load_drawing) {
        named_pictures.insert(text_from_column(line.text, 10));
      }
    }
  };
  if (tables_.model->actions) note_pictures(tables_.model->actions->source);
  auto blocks_of = [&](std::size_t file, const SourceFile& source,
                       const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
      if (!block.findable || !block.first) continue;
      const std::string& label = source.lines[block.label].text;
      const LineRef ref = line_ref(file, block.label);
      if (label.empty()) continue;
      if (label.front() == '@') {
        if (file != 0 || !is_typeable(label.substr(1))) continue;
        // A command of act.vor that every room entered answers with a block of its own.
        bool answered = false;
        for (std::size_t r = 0; r < tables_.rooms.size() && !answered; ++r) {
          answered = coverage_.entered(r) && tables_.rooms[r]->action != none &&
                     tables_.files[r + 1].blocks.count(label) == 0;
        }
        if (!answered) {
          result.findings.push_back(at(ref, severity,
                                       "no path" + within +
                                           " runs this block: no room entered leaves the "
                                           "command to act.vor"));
        }
      } else if (label.front() == '&' && coverage_.blocks.count(ref) == 0) {
        result.findings.push_back(at(
            ref, severity, "the timer " + label.substr(1) + " never fires on any path" + within));
      }
    }
  };
  if (tables_.model->actions)
    blocks_of(0, tables_.model->actions->source, tables_.model->actions->blocks);
  for (std::size_t r = 0; r < tables_.rooms.size(); ++r) {
    const Room& room = *tables_.rooms[r];
    note_pictures(room.source);
    if (!room.recognized) continue;
    if (!coverage_.entered(r)) {
      result.findings.push_back(at(line_ref(r + 1, room.marker), severity,
                                   "no path" + within + " enters the room " + room.name));
      continue;
    }
    blocks_of(r + 1, room.source, room.blocks);
  }
  for (const auto& [name, source] : tables_.model->pictures) {
    if (named_pictures.count(name) == 0 || coverage_.pictures.count(name) != 0) continue;
    Finding finding;
    finding.file = tables_.model->shown_path("gfx/" + name + ".gfx");
    finding.severity = severity;
    finding.message = "no path" + within + " shows the picture " + name;
    result.findings.push_back(std::move(finding));
  }
}

// The walk to the state as a walkthrough that kovarn-author test replays: each command, a key
// for every "Press any key...", the status line after each room change, and the end.
std::string Search::walkthrough(std::uint32_t won) {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t s = won; s != UINT32_MAX; s = states_[s].parent) {
    chain.push_back(s);
    if (s == 0) break;
  }
  std::reverse(chain.begin(), chain.end());
  std::string text =
      "# The shortest win with the highest score that kovarn-author explore found: " +
      plural(states_[won].depth, "command") + ", " + std::to_string(states_[won].score) + " of " +
      std::to_string(tables_.max_score) + " points.\n\n";
  text += "> " + tables_.game_name + "\n";
  text += "= Game recognized, loading...\n";
  Worker worker(tables_);
  Transition transition;
  std::int16_t steps = 0;
  std::string key = worker.start(steps, transition);
  const auto status = [&](std::uint16_t room, std::int16_t score) {
    return "status " + tables_.room_titles[room] + " " + std::to_string(score) + "/" +
           number_digits(tables_.max_score) + "\n";
  };
  for (int p = 0; p < transition.presses; ++p) text += "+\n";
  text += status(room_of(key), states_[0].score);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const StateInfo& info = states_[chain[i]];
    const std::uint16_t from = room_of(key);
    text += "> " + lower_case(tables_.moves[from][info.move].command) + "\n";
    Transition next;
    const std::int16_t before = steps;
    key = worker.step(key, before, info.move, steps, next);
    for (int p = 0; p < next.presses; ++p) text += "+\n";
    if (next.ended == Transition::End::won) break;
    if (room_of(key) != from) text += status(room_of(key), info.score);
  }
  text += "= You have won the game\n";
  text += "= Try again? (Y/N)\n> n\nexit 0\n";
  return text;
}

}  // namespace

ExploreResult explore_game(const GameModel& game, const ExploreOptions& options) {
  std::string problem;
  std::optional<Tables> tables = make_tables(game, problem);
  if (!tables) {
    ExploreResult result;
    Finding finding;
    finding.file = game.header ? game.header->shown : game.shown_path("int.vor");
    finding.message = "cannot explore: " + problem;
    result.findings.push_back(std::move(finding));
    return result;
  }
  return Search(*tables, options).run();
}

ExploreOptions check_budget() {
  ExploreOptions options;
  options.seconds = 1.0;
  options.states = 1'000'000;
  return options;
}

std::vector<Finding> faults_found(const ExploreResult& result) {
  std::vector<Finding> faults;
  if (!result.searched) return faults;  // check names what keeps the game from starting
  // A short search that found no win says nothing of the game: a win may lie past its depth or
  // its budget, which depend on the machine's speed. Only a search that saw every state says
  // there is none.
  const std::optional<Finding>& bounded = result.no_win_within_bounds;
  for (const Finding& finding : result.findings) {
    if (finding.severity == Severity::note) continue;
    if (bounded && finding.line == bounded->line && finding.message == bounded->message) continue;
    faults.push_back(finding);
  }
  return faults;
}

std::string describe_summary(const ExploreSummary& summary) {
  std::string text = "explored " + plural(summary.states, "state") + " to depth " +
                     std::to_string(summary.depth) + ", ";
  if (summary.exhausted) {
    text += "complete";
  } else if (summary.complete) {
    text += "complete to depth " + std::to_string(summary.depth);
  } else if (summary.bound == "states") {
    text += "stopped at the state budget";
  } else if (summary.bound == "time") {
    text += "stopped at the time budget";
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", summary.seconds);
  return text + ", in " + seconds + " s";
}

namespace {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte >= 127) {
      // Game text is code page 437 bytes: each byte outside ASCII as its code point.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "note";
}

}  // namespace

std::string explore_json(const ExploreResult& result) {
  const ExploreSummary& summary = result.summary;
  std::string out = "{\"findings\": [";
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const Finding& finding = result.findings[i];
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"file\": " + json_string(finding.file) +
           ", \"line\": " + std::to_string(finding.line) + ", \"severity\": \"" +
           severity_name(finding.severity) + "\", \"message\": " + json_string(finding.message) +
           "}";
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", summary.seconds);
  out += "\n], \"summary\": {\"states\": " + std::to_string(summary.states) +
         ", \"depth\": " + std::to_string(summary.depth) +
         ", \"complete\": " + (summary.complete ? "true" : "false") +
         ", \"exhausted\": " + (summary.exhausted ? "true" : "false") +
         ", \"bound\": " + (summary.exhausted ? std::string("null") : json_string(summary.bound)) +
         ", \"seconds\": " + seconds + "}}\n";
  return out;
}

}  // namespace kovarn::author
