// Timers: every timer set has a block that its tick can find, and every timer block is set.
#include "author/check/checks.h"

#include <algorithm>

#include "text/text.h"

namespace kovarn::author {

namespace {

bool has_timer_block(const SourceFile& file, const std::vector<Block>& blocks,
                     const std::string& label) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const Block& block) {
    return block.findable && file.lines[block.label].text == "&" + label;
  });
}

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
    if (label.front() == '$') {
      if (!actions_have_timer_block(game, label)) {
        findings.add(finding_at(set.place, Severity::error,
                                "no block &" + label +
                                    " after act.vor's [TIMER] line: when the timer falls due "
                                    "nothing runs, and no other timer fires on that step"));
      }
    } else if (set.room != nullptr) {
      bool found = room_has_timer_block(game, set.room->name, label);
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
      if (!block.findable || !block.first || label.front() != '&') continue;
      if (!is_set(label.substr(1), room)) {
        findings.add_game_wide(finding_at(
            file, block.label, Severity::warning,
            "no TIMER or %T sets the timer " + label.substr(1) + ": this block never runs"));
      }
    }
  };
  if (game.actions) unset_blocks(game.actions->source, game.actions->blocks, nullptr);
  for (const auto& [name, room] : game.rooms) unset_blocks(room.source, room.blocks, &room);
}

// The largest due step the timer file holds: its due field has two characters.
constexpr int last_due_step = 99;

// The first step at which a timer line can run: a "%T" as its room is entered, a TIMER in a
// block at the next command at the earliest. nullopt when no way leads there.
std::optional<int> earliest_run(const GameFacts& facts, const TimerSet& set) {
  if (set.room == nullptr) {
    if (facts.earliest_step.empty()) return std::nullopt;
    return 1;  // act.vor's blocks answer from the first command on
  }
  auto found = facts.earliest_step.find(set.room->name);
  if (found == facts.earliest_step.end()) return std::nullopt;
  return found->second + (set.in_description ? 0 : 1);
}

// A timer falls due at the step it is set plus its count; a due step past 99 has no due field
// in the timer file, so the timer never fires.
void check_due_steps(const GameFacts& facts, FindingList& findings) {
  for (const TimerSet& set : facts.timers_set) {
    const std::optional<int> step = earliest_run(facts, set);
    if (!step || set.count == 0 || *step + set.count <= last_due_step) continue;
    findings.add(finding_at(
        set.place, Severity::warning,
        "the timer " + set.label + " falls due " + std::to_string(set.count) +
            " steps after this line runs, which is at step " + std::to_string(*step) +
            " at the earliest: a due step past " + std::to_string(last_due_step) +
            " has no place in the timer file, so it never fires (set it with a smaller count)"));
  }
}

// A DISTIMER that no pending timer can answer: nothing sets the label, or a room timer set only
// in other rooms, which GOTO cancels on the way here.
void check_stops(const GameFacts& facts, FindingList& findings) {
  for (const TimerStop& stop : facts.timers_stopped) {
    std::string other_case;
    bool set_somewhere = false, reachable = false;
    for (const TimerSet& set : facts.timers_set) {
      if (set.label != stop.label) {
        if (upper_case(set.label) == upper_case(stop.label)) other_case = set.label;
        continue;
      }
      set_somewhere = true;
      reachable = reachable || stop.label.front() == '$' || stop.room == nullptr ||
                  set.room == nullptr || set.room == stop.room ||
                  std::find(set.also_rooms.begin(), set.also_rooms.end(), stop.room->name) !=
                      set.also_rooms.end();
    }
    if (!set_somewhere) {
      findings.add(finding_at(
          stop.place, Severity::warning,
          "no TIMER or %T sets the timer " + stop.label + ", so this DISTIMER stops nothing" +
              (other_case.empty()
                   ? std::string()
                   : " (a timer " + other_case + " is set: labels are compared exactly)")));
    } else if (!reachable) {
      findings.add(finding_at(stop.place, Severity::warning,
                              "the room timer " + stop.label +
                                  " is set only in other rooms, and GOTO cancels every room "
                                  "timer as the player leaves them: when this DISTIMER runs, "
                                  "the timer is never pending"));
    }
  }
}

// A room timer block that sends the player into its own room: the room is entered afresh, its
// description runs again (and its "%T" lines set their timers again).
void check_reentry(const GameModel& game, FindingList& findings) {
  for (const auto& [name, room] : game.rooms) {
    const SourceFile& file = room.source;
    for (const Block& block : room.blocks) {
      if (!block.findable || file.lines[block.label].text.front() != '&') continue;
      for (const BodyLine& line : block.body) {
        if (line.role != BodyLine::Role::statement || line.statement != Statement::go_to) continue;
        const std::string target =
            argument_text(file.lines[line.index].text, form_of(Statement::go_to));
        if (target != name) continue;
        findings.add(finding_at(file, line.index, Severity::warning,
                                "this timer block moves the player into the room it belongs to: "
                                "kovarn enters " +
                                    name +
                                    " afresh, shows its description again and sets its %T "
                                    "timers again (say it with SAY instead, or go elsewhere)"));
      }
    }
  }
}

}  // namespace

void check_timers(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  check_blocks_found(game, facts, findings);
  check_blocks_set(game, facts, findings);
  check_due_steps(facts, findings);
  check_stops(facts, findings);
  check_reentry(game, findings);
}

}  // namespace kovarn::author
