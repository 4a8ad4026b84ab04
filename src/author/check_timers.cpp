// Timers: every timer set has a block that its tick can find, and every timer block is set.
#include "author/checks.h"

#include <algorithm>

namespace kovarn::author {

namespace {

// Matches the timers that scripts set against the blocks that can answer them, in both directions.
// One pass takes each set timer and looks for its block; the other takes each timer block and
// looks for a line that sets it. A label starting with $ is looked up in act.vor, another in the
// room it is set for or, when no room is recorded, in every room. The passes share only the model
// and the facts, which they read, and the list of findings, which they add to.
bool has_timer_block(const SourceFile& file, const std::vector<Block>& blocks,
                     const std::string& label) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const Block& block) {
    return block.findable && file.lines[block.label].text == "&" + label;
  });
}

// A room name that game.rooms doesn't hold simply counts as having no block, so callers may pass
// names they haven't looked up.
bool room_has_timer_block(const GameModel& game, const std::string& room_name,
                          const std::string& label) {
  auto found = game.rooms.find(room_name);
  return found != game.rooms.end() &&
         has_timer_block(found->second.source, found->second.blocks, label);
}

bool actions_have_timer_block(const GameModel& game, const std::string& label) {
  return game.actions && has_timer_block(game.actions->source, game.actions->blocks, label);
}

// Each timer set has a block where its tick looks.
void check_blocks_found(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  for (const TimerSet& set : facts.timers_set) {
    const std::string& label = set.label;
    // The $ test comes before the room test because it settles the place by itself, whatever room
    // the timer was set in. front() needs a label that isn't empty.
    if (label.front() == '$') {
      if (!actions_have_timer_block(game, label)) {
        findings.add(finding_at(set.place, Severity::error,
                                "no block &" + label +
                                    " after act.vor's [TIMER] line: when the timer falls due "
                                    "nothing runs, and no other timer fires on that step"));
      }
    } else if (set.room != nullptr) {
      bool found = room_has_timer_block(game, set.room->name, label);
      // One block in any of these rooms is enough to silence the finding, which otherwise names
      // only set.room.
      for (const std::string& other : set.also_rooms) {
        found = found || room_has_timer_block(game, other, label);
      }
      if (!found) {
        findings.add(finding_at(set.place, Severity::error,
                                "no block &" + label + " after the [TIMER] line of rooms/" +
                                    set.room->name +
                                    ".rm: when the timer falls due nothing runs, and no other "
                                    "timer fires on that step"));
      }
    } else if (std::none_of(game.rooms.begin(), game.rooms.end(), [&](const auto& room) {
                 return room_has_timer_block(game, room.first, label);
               })) {
      findings.add(finding_at(set.place, Severity::error,
                              "no room has a block &" + label +
                                  " after its [TIMER] line: a room timer's block is searched in "
                                  "the room the player is in"));
    }
  }
}

// Each timer block is set by some TIMER or %T that can reach it.
void check_blocks_set(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  // Mirrors the lookup of check_blocks_found, so both passes have to agree on where a label
  // belongs: a timer set with no room recorded counts for a block in any room.
  auto is_set = [&](const std::string& label, const Room* room) {
    return std::any_of(facts.timers_set.begin(), facts.timers_set.end(), [&](const TimerSet& set) {
      if (set.label != label) return false;
      if (label.front() == '$' || set.room == nullptr || set.room == room) return true;
      return std::find(set.also_rooms.begin(), set.also_rooms.end(), room->name) !=
             set.also_rooms.end();
    });
  };
  auto unset_blocks = [&](const SourceFile& file, const std::vector<Block>& blocks,
                          const Room* room) {
    for (const Block& block : blocks) {
      const std::string& label = file.lines[block.label].text;
      // The label's text keeps its & here, while a TimerSet's label has none, hence the substr(1)
      // before the two are compared.
      if (!block.findable || !block.first || label.front() != '&') continue;
      if (!is_set(label.substr(1), room)) {
        findings.add_game_wide(finding_at(
            file, block.label, Severity::warning,
            "no TIMER or %T sets the timer " + label.substr(1) + ": this block never runs"));
      }
    }
  };
  if (game.actions) unset_blocks(game.actions->source, game.actions->blocks, nullptr);
  // is_set compares rooms by address, so this has to be a reference to the map's own Room; a copy
  // would never equal set.room.
  for (const auto& [name, room] : game.rooms) unset_blocks(room.source, room.blocks, &room);
}

}  // namespace

void check_timers(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  check_blocks_found(game, facts, findings);
  check_blocks_set(game, facts, findings);
}

}  // namespace kovarn::author
