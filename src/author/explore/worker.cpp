// explore's worker: one command played from a state in a game context of its own.
#include "author/explore/worker.h"

#include <algorithm>
#include <utility>

#include "author/explore/state_key.h"
#include "console/program_end.h"
#include "files/line_file.h"
#include "interpreter/command_loop.h"
#include "interpreter/game_files.h"
#include "interpreter/rooms.h"
#include "interpreter/script_format.h"
#include "interpreter/timers.h"

namespace kovarn::author::explorer {

namespace {

std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

}  // namespace

Worker::Worker(const Tables& tables)
    : tables_(tables),
      store_(tables.files_in_memory),
      console_(host_),
      game_(console_, tables.root, store_) {
  console_.screen().set_draws_pixels(false);
  coverage.rooms.assign(tables.rooms.size(), 0);
  for (const FileTable& file : tables.files)
    coverage.lines.emplace_back(file.source != nullptr ? file.source->lines.size() : 0, 0);
  room_files_.resize(tables.rooms.size());
  game_.observer = this;
  game_.state.game_name = tables.game_name;
  game_.state.prompt_prefix = tables.prompt_prefix;
  game_.state.max_score = tables.max_score;
}

std::string Worker::start(std::int16_t& steps, Transition& transition) {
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

std::string Worker::step(std::string_view key, std::int16_t steps_now, std::size_t move,
                         std::int16_t& steps, Transition& transition) {
  restore(key, steps_now);
  begin(transition);
  const std::string& command = tables_.moves[room_][move].command;
  play([&] { return play_turn(game_, command); });
  return finish(steps);
}

bool Worker::look_matters(std::string_view key, std::int16_t steps_now) const {
  return StateKey(key).timer_due_at(static_cast<std::int16_t>(steps_now + 1));
}

std::string Worker::pass_step(std::string_view key, std::int16_t steps_now,
                              std::int16_t& steps) const {
  steps = static_cast<std::int16_t>(steps_now + 1);
  const StateKey state(key);
  return state.with_steps(steps_kept(tables_, steps, state.timers_pending()));
}

void Worker::begin(Transition& transition) {
  transition_ = &transition;
  host_.presses = 0;
  host_.text.clear();
  entries_.clear();
}

template <typename Command>
void Worker::play(Command command) {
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

// Follows room changes until the game waits for a command again.
void Worker::settle(Outcome next) {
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
LineRef Worker::pass_line(std::uint16_t room) const {
  const SourceFile& source = tables_.rooms[room]->source;
  for (std::size_t i = 0; i < source.lines.size(); ++i) {
    if (directive_of(source.lines[i].text) == Directive::go_on) return line_ref(room + 1, i);
  }
  return no_line;
}

// Puts the game context in the state of the key: room, score, steps, the inventory and the
// timers (each only where they differ from what the context holds), and the room file.
void Worker::restore(std::string_view key, std::int16_t steps) {
  const StateKey state_key(key);
  room_ = state_key.room();
  current_ = room_;
  GameState& state = game_.state;
  state.room_name = tables_.room_names[room_];
  state.room_title = tables_.room_titles[room_];
  state.score = state_key.score();
  state.steps = steps;
  // The last move from this state changed neither items nor timers: they stand as restored.
  if (restored_ && key == restored_key_ && game_.inventory.text() == restored_text_ &&
      game_.timers.text() == restored_timers_ && game_.room_file && open_room_ == room_) {
    return;
  }
  std::string inventory = state_key.items(tables_, line_end);
  restored_items_.assign(state_key.items_part());
  std::string timers;
  for (const KeyTimer& timer : state_key.timers(tables_))
    timers += timer_line(timer.due, timer.label);
  game_.inventory.replace_if_changed(std::move(inventory));
  restored_text_ = game_.inventory.text();
  restored_ = true;
  game_.timers.replace_if_changed(std::move(timers));
  restored_timers_ = game_.timers.text();
  restored_key_.assign(key);
  restore_room_file();
}

// The room file is read from memory and never changes, so the one open stays usable; room
// files opened before are kept, one for each room, and put back in place.
void Worker::restore_room_file() {
  if (game_.room_file && open_room_ == room_) return;
  if (game_.room_file && open_room_ < room_files_.size()) {
    room_files_[open_room_] = std::move(game_.room_file);
  }
  if (room_files_[room_]) {
    game_.room_file = std::move(room_files_[room_]);
  } else {
    game_.room_file = store_.open_script(in_root(game_, "rooms/" + game_.state.room_name + ".rm"),
                                         ScriptFile::Links::followed);
  }
  room_files_[room_].reset();
  open_room_ = room_;
}

// The state the game is in now, as its key.
std::string Worker::finish(std::int16_t& steps) {
  const GameState& state = game_.state;
  steps = state.steps;
  const auto room = tables_.room_ids.find(state.room_name);
  StateKeyWriter key(room != tables_.room_ids.end() ? room->second : 0, state.score);
  if (restored_ && game_.inventory.text() == restored_text_) {
    // The move left the items as they were: their part of the key is the state's own.
    key.items_part(restored_items_);
  } else {
    key.items(game_.inventory.lines(), tables_);
  }
  for (const std::string& line : game_.timers.lines()) {
    if (!is_script_line(line)) continue;
    const double due = timer_due_step(line);
    if (due <= state.steps) continue;  // its step has passed: it can never fire
    key.timer(static_cast<std::int16_t>(due), timer_label(line), tables_);
  }
  transition_->presses = static_cast<std::uint8_t>(std::min(host_.presses, 255));
  return key.finish(tables_, state.steps, static_cast<std::uint8_t>(transition_->ended));
}

std::size_t Worker::file_of(const ScriptFile& file) const {
  if (game_.room_file && &file == &*game_.room_file) return current_ + 1;
  return 0;
}

void Worker::room_entered(const std::string& room) {
  const auto found = tables_.room_ids.find(room);
  if (found == tables_.room_ids.end()) return;
  coverage.rooms[found->second] = 1;
  current_ = found->second;
}

void Worker::block_run(const std::string& label, bool from_room_file) {
  if (label.empty() || label.front() != '&') return;
  const std::size_t file = from_room_file ? current_ + 1 : 0;
  const auto found = tables_.files[file].blocks.find(label);
  if (found != tables_.files[file].blocks.end())
    coverage.blocks.insert(line_ref(file, found->second));
}

void Worker::statement_run(const ScriptFile& file, std::string_view line) {
  const std::size_t f = file_of(file);
  const std::vector<std::size_t>& starts = tables_.files[f].starts;
  const std::size_t position = file.position();
  if (starts.empty() || position == 0) return;
  const auto next = std::upper_bound(starts.begin(), starts.end(), position - 1);
  const auto index = static_cast<std::size_t>(next - starts.begin()) - 1;
  const LineRef ref = line_ref(f, index);
  if (index < coverage.lines[f].size()) coverage.lines[f][index] = 1;
  switch (statement_of(line)) {
    case Statement::score:
      transition_->scores.push_back(ref);
      if (coverage.scores.count(ref) == 0) coverage.scores.insert(ref);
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

void Worker::picture_shown(const std::string& name) {
  if (coverage.pictures.count(name) == 0) coverage.pictures.insert(name);
}

void Worker::game_ended(bool won) {
  transition_->ended = won ? Transition::End::won : Transition::End::lost;
}

}  // namespace kovarn::author::explorer
