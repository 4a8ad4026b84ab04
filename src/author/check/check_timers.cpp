// Timers: every timer set has a block that its tick can find, and every timer block is set.
#include "author/check/checks.h"
#include "author/model/wording.h"

#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "text/text.h"

namespace kovarn::author {

namespace {

// The labels of the timer blocks a tick can find, by where it looks, and the rooms and lines
// that set each timer label: built once, so that neither the timers set nor the blocks are
// compared with every one of the other.
struct TimerIndex {
  std::set<std::string> in_actions;                       // act.vor's findable "&" labels
  std::map<std::string, std::set<std::string>> in_rooms;  // by room name
  std::set<std::string> in_any_room;
  struct Setters {
    bool anywhere = false;        // set in act.vor, or a global timer
    std::set<std::string> rooms;  // the rooms it is set in or passed on to by "%P"
    std::size_t last = 0;         // the index in timers_set of the last line setting it
  };
  std::map<std::string, Setters> set;                                 // by label
  std::map<std::string, std::vector<std::string>> set_by_upper_case;  // the labels, each once

  bool room_has_block(const std::string& room, const std::string& label) const {
    auto found = in_rooms.find(room);
    return found != in_rooms.end() && found->second.count(label) != 0;
  }
  const Setters* setters(const std::string& label) const {
    auto found = set.find(label);
    return found != set.end() ? &found->second : nullptr;
  }
};

TimerIndex index_timers(const GameModel& game, const GameFacts& facts) {
  TimerIndex index;
  auto add_blocks = [](const SourceFile& file, const std::vector<Block>& blocks,
                       std::set<std::string>& labels) {
    for (const Block& block : blocks) {
      const std::string& label = file.lines[block.label].text;
      if (block.findable && label.front() == '&') labels.insert(label.substr(1));
    }
  };
  if (game.actions) add_blocks(game.actions->source, game.actions->blocks, index.in_actions);
  for (const auto& [name, room] : game.rooms) {
    std::set<std::string>& labels = index.in_rooms[name];
    add_blocks(room.source, room.blocks, labels);
    index.in_any_room.insert(labels.begin(), labels.end());
  }
  for (std::size_t i = 0; i < facts.timers_set.size(); ++i) {
    const TimerSet& timer = facts.timers_set[i];
    auto [at, added] = index.set.try_emplace(timer.label);
    TimerIndex::Setters& setters = at->second;
    if (added) index.set_by_upper_case[upper_case(timer.label)].push_back(timer.label);
    setters.last = i;
    if (timer.label.front() == '$' || timer.room == nullptr) {
      setters.anywhere = true;
    } else {
      setters.rooms.insert(timer.room->name);
      setters.rooms.insert(timer.also_rooms.begin(), timer.also_rooms.end());
    }
  }
  return index;
}

// Each timer set has a block where its tick looks.
void check_blocks_found(const TimerIndex& index, const GameFacts& facts, FindingList& findings) {
  for (const TimerSet& set : facts.timers_set) {
    const std::string& label = set.label;
    if (label.front() == '$') {
      if (index.in_actions.count(label) == 0) {
        findings.add(finding_at(set.place, Severity::error,
                                "no block &" + label +
                                    " after act.vor's [TIMER] line: when the timer falls due "
                                    "nothing runs, and no other timer fires on that step"));
      }
    } else if (set.room != nullptr) {
      bool found = index.room_has_block(set.room->name, label);
      for (const std::string& other : set.also_rooms) {
        found = found || index.room_has_block(other, label);
      }
      if (!found) {
        findings.add(finding_at(set.place, Severity::error,
                                "no block &" + label + " after the [TIMER] line of rooms/" +
                                    set.room->name +
                                    ".rm: when the timer falls due nothing runs, and no other "
                                    "timer fires on that step"));
      }
    } else if (index.in_any_room.count(label) == 0) {
      findings.add(finding_at(set.place, Severity::error,
                              "no room has a block &" + label +
                                  " after its [TIMER] line: a room timer's block is searched in "
                                  "the room the player is in"));
    }
  }
}

// Each timer block is set by some TIMER or %T that can reach it.
void check_blocks_set(const GameModel& game, const TimerIndex& index, FindingList& findings) {
  auto is_set = [&](const std::string& label, const Room* room) {
    const TimerIndex::Setters* setters = index.setters(label);
    return setters != nullptr &&
           (setters->anywhere || room == nullptr || setters->rooms.count(room->name) != 0);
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

// When timer lines run at the earliest, also those in timer blocks, which run when their timer
// fires: the earliest due step of that timer over every line that sets it, so a block that sets
// the next timer of a chain runs no sooner than the chain has come to it. The due steps are the
// shortest ways through the chains, found once for the game.
class TimerSteps {
 public:
  TimerSteps(const GameModel& game, const GameFacts& facts) : facts_(facts) {
    auto add_blocks = [&](const SourceFile& file, const std::vector<Block>& blocks) {
      for (const Block& block : blocks) {
        const std::string& label = file.lines[block.label].text;
        if (!block.findable || label.front() != '&') continue;
        for (const BodyLine& line : block.body) {
          if (line.statement == Statement::timer) block_of_[{&file, line.index}] = label.substr(1);
        }
      }
    };
    if (game.actions) add_blocks(game.actions->source, game.actions->blocks);
    for (const auto& [name, room] : game.rooms) add_blocks(room.source, room.blocks);
    find_due_steps();
  }

  // The timer whose block holds the line, if it stands in one.
  const std::string* timer_block(const TimerSet& set) const {
    auto found = block_of_.find({set.place.file, set.place.index});
    return found != block_of_.end() ? &found->second : nullptr;
  }

  // The first step at which the line can run; nullopt when it never does.
  std::optional<int> run(const TimerSet& set) const {
    const std::string* block = timer_block(set);
    if (block == nullptr) return earliest_run(facts_, set);
    auto fires = due_.find(*block);
    if (fires == due_.end() || fires->second > last_due_step) return std::nullopt;
    return fires->second;
  }

 private:
  void find_due_steps() {
    using Due = std::pair<int, std::string>;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue;
    auto reach = [&](const std::string& label, int step) {
      auto [at, added] = due_.try_emplace(label, step);
      if (!added && at->second <= step) return;
      at->second = step;
      queue.emplace(step, label);
    };
    std::map<std::string, std::vector<const TimerSet*>> set_in;  // by the block they stand in
    for (const TimerSet& set : facts_.timers_set) {
      if (set.count == 0) continue;  // it never fires
      if (const std::string* block = timer_block(set)) {
        set_in[*block].push_back(&set);
      } else if (const std::optional<int> step = earliest_run(facts_, set)) {
        reach(set.label, *step + set.count);
      }
    }
    while (!queue.empty()) {
      const auto [step, label] = queue.top();
      queue.pop();
      if (due_.at(label) != step || step > last_due_step) continue;
      auto inside = set_in.find(label);
      if (inside == set_in.end()) continue;
      for (const TimerSet* set : inside->second) reach(set->label, step + set->count);
    }
  }

  const GameFacts& facts_;
  std::map<std::pair<const SourceFile*, std::size_t>, std::string> block_of_;
  std::map<std::string, int> due_;  // the earliest due step of each timer label
};

// A timer falls due at the step it is set plus its count; a due step past 99 has no due field
// in the timer file, so the timer never fires.
void check_due_steps(TimerSteps& steps, const GameFacts& facts, FindingList& findings) {
  for (const TimerSet& set : facts.timers_set) {
    const std::optional<int> step = steps.run(set);
    if (!step || set.count == 0 || *step + set.count <= last_due_step) continue;
    const std::string* block = steps.timer_block(set);
    findings.add(finding_at(
        set.place, Severity::warning,
        "the timer " + set.label + " falls due " +
            counted(static_cast<std::size_t>(set.count), "step") +
            " after this line runs, which is at step " + std::to_string(*step) +
            " at the earliest" +
            (block != nullptr ? " (when the timer " + *block + " fires)" : std::string()) +
            ": a due step past " + std::to_string(last_due_step) +
            " has no place in the timer file, so it never fires (set it with a smaller count)"));
  }
}

// A DISTIMER that no pending timer can answer: nothing sets the label, or a room timer set only
// in other rooms, which GOTO cancels on the way here.
void check_stops(const TimerIndex& index, const GameFacts& facts, FindingList& findings) {
  for (const TimerStop& stop : facts.timers_stopped) {
    // Of the labels set that differ from this one only in letter case, the one set last.
    std::string other_case;
    std::size_t other_last = 0;
    if (auto spellings = index.set_by_upper_case.find(upper_case(stop.label));
        spellings != index.set_by_upper_case.end()) {
      for (const std::string& label : spellings->second) {
        const std::size_t last = index.setters(label)->last;
        if (label != stop.label && (other_case.empty() || last > other_last)) {
          other_case = label;
          other_last = last;
        }
      }
    }
    const TimerIndex::Setters* setters = index.setters(stop.label);
    const bool set_somewhere = setters != nullptr;
    const bool reachable =
        set_somewhere && (stop.label.front() == '$' || stop.room == nullptr || setters->anywhere ||
                          setters->rooms.count(stop.room->name) != 0);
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

// DISTIMER ALL stops the room timers only. Where no room timer can be pending and a global
// one can, the author meant to stop the global timer, which goes on.
void check_stop_all_timers(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  std::set<std::string> globals;
  std::set<std::string> rooms_with_room_timers;
  bool room_timer_anywhere = false, room_timer_from_actions = false;
  for (const TimerSet& set : facts.timers_set) {
    if (set.label.front() == '$') {
      globals.insert(set.label);
      continue;
    }
    room_timer_anywhere = true;
    if (set.room == nullptr) {
      room_timer_from_actions = true;
    } else {
      rooms_with_room_timers.insert(set.room->name);
      rooms_with_room_timers.insert(set.also_rooms.begin(), set.also_rooms.end());
    }
  }
  if (globals.empty()) return;
  std::string named;
  std::size_t count = 0;
  for (const std::string& label : globals) {
    if (++count > FindingList::kept_of_a_kind) break;
    named += (named.empty() ? "" : ", ") + label;
  }
  const std::string one = *globals.begin();
  auto check_file = [&](const SourceFile& file, const std::vector<Block>& blocks,
                        const Room* room) {
    const bool pending =
        room == nullptr ? room_timer_anywhere
                        : room_timer_from_actions || rooms_with_room_timers.count(room->name) != 0;
    if (pending) return;
    for (const Block& block : blocks) {
      if (!block.findable) continue;
      for (const BodyLine& line : block.body) {
        if (line.role != BodyLine::Role::statement || line.statement != Statement::cancel_timer) {
          continue;
        }
        const std::string& text = file.lines[line.index].text;
        if (upper_case(argument_text(text, form_of(Statement::cancel_timer))) != "ALL") {
          continue;
        }
        findings.add(finding_at(
            file, line.index, Severity::warning,
            std::string("DISTIMER ALL stops the room timers only, and no room timer is set ") +
                (room == nullptr ? "in the game" : "in this room") + ": the global timer" +
                (globals.size() == 1 ? " " : "s ") + named +
                (globals.size() > FindingList::kept_of_a_kind ? ", ..." : "") +
                (globals.size() == 1 ? " goes" : " go") +
                " on (stop a global timer by its label, as DISTIMER " + one + " does)"));
      }
    }
  };
  if (game.actions) check_file(game.actions->source, game.actions->blocks, nullptr);
  for (const auto& [name, room] : game.rooms) {
    if (room_is_checked(room)) check_file(room.source, room.blocks, &room);
  }
}

void check_timers(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  const TimerIndex index = index_timers(game, facts);
  check_blocks_found(index, facts, findings);
  check_blocks_set(game, index, findings);
  TimerSteps steps(game, facts);
  check_due_steps(steps, facts, findings);
  check_stops(index, facts, findings);
  check_reentry(game, findings);
}

}  // namespace kovarn::author
