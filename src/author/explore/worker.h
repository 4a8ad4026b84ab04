// explore's worker: one game context of the search, played by the interpreter's own code with
// its files in memory and a screen without pixels. It plays one command from a state (restored
// from the state's key) through the command loop's own turn and tells the state after it, what
// the move ran on the way (its transition), and what its games reached (their coverage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "author/explore/tables.h"
#include "console/console.h"
#include "console/host.h"
#include "files/file_store.h"
#include "interpreter/game_state.h"
#include "interpreter/outcome.h"
#include "interpreter/play_observer.h"

namespace kovarn::author::explorer {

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
  std::set<LineRef> scores;              // the SCORE lines run
  std::vector<std::vector<char>> lines;  // by file and line: the statements run
  bool ran(LineRef line) const {
    return line != no_line && ref_file(line) < lines.size() &&
           ref_line(line) < lines[ref_file(line)].size() && lines[ref_file(line)][ref_line(line)];
  }
  void merge(const Coverage& other) {
    lines.resize(std::max(lines.size(), other.lines.size()));
    for (std::size_t f = 0; f < other.lines.size(); ++f) {
      lines[f].resize(std::max(lines[f].size(), other.lines[f].size()), 0);
      for (std::size_t i = 0; i < other.lines[f].size(); ++i)
        lines[f][i] = lines[f][i] || other.lines[f][i];
    }
    scores.insert(other.scores.begin(), other.scores.end());
    rooms.resize(std::max(rooms.size(), other.rooms.size()), 0);
    for (std::size_t r = 0; r < other.rooms.size(); ++r) rooms[r] = rooms[r] || other.rooms[r];
    blocks.insert(other.blocks.begin(), other.blocks.end());
    pictures.insert(other.pictures.begin(), other.pictures.end());
  }
  bool entered(std::size_t room) const { return room < rooms.size() && rooms[room]; }
};

// One game context of the search: plays one command from a state and tells the state after it.
class Worker : public PlayObserver {
 public:
  explicit Worker(const Tables& tables);

  // The state at the first command; its transition tells how the start went.
  std::string start(std::int16_t& steps, Transition& transition);

  // The state after typing the room's move from the state key.
  std::string step(std::string_view key, std::int16_t steps_now, std::size_t move,
                   std::int16_t& steps, Transition& transition);

  // Whether LOOK from this state could change it: only a timer due at the next step can.
  bool look_matters(std::string_view key, std::int16_t steps_now) const;

  // The state after a command that changes nothing when no timer falls due at its step: the
  // same state one step on, with no need to play it.
  std::string pass_step(std::string_view key, std::int16_t steps_now, std::int16_t& steps) const;

  // What the last start or move printed (its first 4 KB).
  const std::string& printed() const { return host_.text; }

  Coverage coverage;

 private:
  void begin(Transition& transition);
  template <typename Command>
  void play(Command command);
  void settle(Outcome next);
  LineRef pass_line(std::uint16_t room) const;
  void restore(std::string_view key, std::int16_t steps);
  void restore_room_file();
  std::string finish(std::int16_t& steps);
  std::size_t file_of(const ScriptFile& file) const;

  // PlayObserver
  void room_entered(const std::string& room) override;
  void block_run(const std::string& label, bool from_room_file) override;
  void item_statement(const std::string&) override {}
  void statement_run(const ScriptFile& file, std::string_view line) override;
  void picture_shown(const std::string& name) override;
  void game_ended(bool won) override;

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

}  // namespace kovarn::author::explorer
