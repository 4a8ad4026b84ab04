// What a game's files say about one another, gathered once before the checks run: the items each
// line tests and gives, the timers set, the pictures shown, the ways between rooms and the
// maximum score. Each check reads these instead of filling them as it goes, so no check depends
// on another having run first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "author/model/check_rules.h"
#include "author/model/game_model.h"
#include "author/model/label_spelling.h"

namespace kovarn::author {

struct TimerSet {
  Place place;
  const Room* room = nullptr;           // where it was set; nullptr for act.vor
  std::vector<std::string> also_rooms;  // rooms a "%P" of the same description goes on to
  std::string label;
  int count = 0;
  bool in_description = false;  // a "%T" line: it runs when the room is entered
};

struct TimerStop {
  Place place;
  const Room* room = nullptr;  // nullptr for act.vor
  std::string label;
};

struct GameFacts {
  std::map<std::string, std::vector<Place>> tested, given, taken;  // by item
  std::vector<TimerSet> timers_set;
  std::set<std::string> used_pictures;
  std::vector<TimerStop> timers_stopped;               // DISTIMER lines with a label other than ALL
  std::map<std::string, std::set<std::string>> moves;  // by room; "" for act.vor's blocks
  std::map<std::string, std::set<std::string>> passes;  // the "%P" ways, taken on entry
  // The first step at which the player can be in each room reached from the start.
  std::map<std::string, int> earliest_step;
  std::optional<std::int16_t> max_score;

  // Names looked up across the game, indexed once so that no check compares every name of one
  // kind with every name of another.
  // The rooms and pictures by their names in upper case: of several, the last in name order.
  std::map<std::string, std::string> rooms_by_upper_case, pictures_by_upper_case;
  // The game files the folder rule refused, by their path below the game folder.
  std::map<std::filesystem::path, EntryFault> refused;
  // Every label line of act.vor, and its command labels where each is first, by block order
  // (action_commands' ids are indices into action_command_blocks).
  std::set<std::string> action_labels;
  SlipIndex action_commands;
  std::vector<const Block*> action_command_blocks;
};

GameFacts gather_facts(const GameModel& game);

// The rooms whose sections and blocks are checked: kovarn can enter them (a recognised marker
// and a title).
bool room_is_checked(const Room& room);
// Those whose description kovarn finds ("&DESC", or a last line "%H" for an empty one).
bool description_found(const Room& room);
// The indices from the first description line to the line before its end.
std::size_t description_first(const Room& room);
std::size_t description_stop(const Room& room);

// The parts of a statement or directive as the runner reads them, and whether they are well
// formed (the separator blanks where they belong, a name that does not begin with a blank).
bool separator_is_blank(std::string_view line, std::size_t column);
bool usable_name(const std::string& name);

struct TimerParts {
  std::string count;  // the two characters of the count
  std::string label;
  bool count_ok = false;     // two digits
  bool well_formed = false;  // read as the author meant: a timer is set with this label
};
TimerParts timer_statement_parts(std::string_view line);
TimerParts timer_directive_parts(std::string_view line);

}  // namespace kovarn::author
