// explore's tables: what the search reads once from the game's model before it plays: the rooms
// and the files by number, each room's moves in their fixed order (the command no block answers,
// LOOK, then the commands some block answers, each as a player types it), the names of items and
// timer labels a state key holds by number, the SCORE lines and the game's files in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "author/model/game_facts.h"
#include "author/model/game_model.h"
#include "files/file_store.h"

namespace kovarn::author::explorer {

// A line of a game file: file 0 is act.vor, file 1 + r the room of index r; 0 for none.
using LineRef = std::uint64_t;
constexpr LineRef no_line = 0;
inline LineRef line_ref(std::size_t file, std::size_t line) {
  return (static_cast<LineRef>(file + 1) << 32) | static_cast<std::uint32_t>(line);
}
inline std::size_t ref_file(LineRef ref) {
  return static_cast<std::size_t>(ref >> 32) - 1;
}
inline std::size_t ref_line(LineRef ref) {
  return static_cast<std::size_t>(ref & 0xFFFFFFFF);
}

// The number of a name the tables do not hold.
constexpr std::uint16_t unknown_id = 0xFFFF;

// Every room's first two moves.
constexpr std::size_t unanswered_move = 0, look_move = 1;

struct Move {
  std::string command;  // upper case, as the command loop looks it up
  std::string typed;    // the line a player types for it
};

// What one file of the game holds for the search: its model and where its lines start in the
// text play reads (NUL bytes dropped, cut at a Ctrl-Z).
struct FileTable {
  const SourceFile* source = nullptr;
  std::vector<std::size_t> starts;
  std::unordered_map<std::string, std::size_t> blocks;  // label -> its line, for blocks found
};

struct Tables {
  const GameModel* model = nullptr;
  GameFacts facts;
  std::filesystem::path root{"/kovarn-explore"};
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
  std::set<std::string> named_pictures;                  // by a %D or LOADDRAW line
  bool has_timers = false;
  int shortest_count = 99;  // the smallest positive count a timer is set with
  MemoryStore files_in_memory;
  std::string prompt_prefix;
  std::int16_t max_score = 0;
  std::string start_room;
  std::string unanswered;  // a command no block answers
};

// The tables of the game; nullopt, with the problem, when it cannot be played at all.
std::optional<Tables> make_tables(const GameModel& model, std::string& problem);

// The line of a fact, as the search names it; no_line for a file it does not hold.
LineRef line_of(const Tables& tables, const Place& place);

// Where a game file stands in the game contexts' store.
std::filesystem::path in_memory(const Tables& tables, const std::string& name);

}  // namespace kovarn::author::explorer
