// What a game's files say about one another, gathered once before the tools run: every line a
// block or a description can run, read as the runner reads it (its statement or directive, its
// argument, whether a condition guards it, whether it is written as the author meant), the
// block labels, the ways between rooms, the items given, taken and tested, the timers set and
// stopped, the pictures shown and the maximum score. check, map and explore read these instead
// of reading lines themselves, so no tool depends on another having run first and none reads a
// column of its own.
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

// One line a block or a description can run, as the runner reads it. A tool that plays the game
// (explore) takes every line, written as meant or not, since play reads it all the same: the
// items a game can give are the arguments of the lines that gives_item(), its timer labels and
// counts those of the lines that sets_timer() (number_from_text of count is the count as the
// runner reads it). A tool that judges the author's lines (check) takes those well_formed.
struct LineFact {
  Place place;
  const Room* room = nullptr;             // the room whose file holds it; nullptr for act.vor
  const Block* block = nullptr;           // the block it stands in; nullptr for a description line
  Statement statement = Statement::none;  // a block's line
  Directive directive = Directive::none;  // a description's line
  std::string argument;                   // the name or text, from its column
  std::string count;     // CHKITEM's condition or the timer's two characters, as written
  bool guarded = false;  // a CHKITEM (or an END it may skip), a "%I" or a "%N" may keep it from
                         // running
  bool second_message = false;  // ITEM's second message line: it runs when the item is given
  bool well_formed = false;     // written as the author meant: blanks where the argument's columns
                                // want them, a usable name

  // Its block is the one a search finds (the first with its label where its kind is searched);
  // a description line always runs when the room is entered.
  bool found() const { return block == nullptr || (block->findable && block->first); }
  bool gives_item() const;
  bool takes_item() const;
  bool tests_item() const;
  bool sets_timer() const;
  bool stops_timer() const;  // DISTIMER, with a label or ALL
  bool moves() const;        // GOTO or "%P"
  bool draws() const;        // LOADDRAW or "%D"
};

// The label line of a block.
struct LabelFact {
  Place place;
  const Room* room = nullptr;  // nullptr for act.vor
  const Block* block = nullptr;
  std::string text;  // the whole line: "@" and a command, or "&" and a timer label
};

// A way to another room: a GOTO of a block, taken by its command or timer, or a "%P" of a
// description, taken as the room is entered.
struct WayFact {
  const LineFact* line = nullptr;
  std::string to;
  std::string taken_by;                                         // the block's label line, or "%P"
  bool from_anywhere() const { return line->room == nullptr; }  // a block of act.vor
  bool on_entry() const { return line->block == nullptr; }
};

struct GameFacts {
  GameFacts() = default;
  // The ways point into lines.
  GameFacts(const GameFacts&) = delete;
  GameFacts& operator=(const GameFacts&) = delete;
  GameFacts(GameFacts&&) = default;
  GameFacts& operator=(GameFacts&&) = default;

  std::vector<LineFact> lines;  // act.vor's blocks first, then each room's description and blocks
  std::vector<LabelFact> labels;
  std::vector<WayFact> ways;

  // What check reads, from the lines written as the author meant:
  std::map<std::string, std::vector<Place>> tested, given, taken;  // by item
  std::vector<TimerSet> timers_set;
  std::set<std::string> used_pictures;
  std::vector<TimerStop> timers_stopped;               // DISTIMER lines with a label other than ALL
  std::map<std::string, std::set<std::string>> moves;  // by room; "" for act.vor's blocks
  std::map<std::string, std::set<std::string>> passes;  // the "%P" ways, taken on entry
  // The first step at which the player can be in each room reached from the start.
  std::map<std::string, int> earliest_step;
  std::optional<std::int16_t> max_score;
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
