// The ways between rooms as the player finds them: a room locked behind a test on one way and
// open on another, a direction answered in one form but not its short form, and a room copied
// from another that kept its title, picture and ways.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "author/check/checks.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

// A GOTO or "%P" into a room, from a room ("" for act.vor).
struct Way {
  Place place;
  std::string from, to;
  bool guarded = false;  // it runs only as a CHKITEM, "%I" or "%N" before it allows
};

std::string goto_target(const std::string& line) {
  return argument_text(line, form_of(Statement::go_to));
}

// The game's ways as the facts give them, from the blocks a search finds and the descriptions of
// the rooms kovarn can enter; ITEM's second message line is no statement that runs as one.
std::vector<Way> game_ways(const GameFacts& facts) {
  std::vector<Way> ways;
  for (const WayFact& way : facts.ways) {
    const LineFact& line = *way.line;
    if (!line.found() || line.second_message) continue;
    if (line.room != nullptr && !room_is_checked(*line.room)) continue;
    ways.push_back({line.place, line.room != nullptr ? line.room->name : "", way.to, line.guarded});
  }
  return ways;
}

// Which rooms every way from the start passes through: the dominators of the graph of ways,
// found by the iterative algorithm over the rooms in reverse post-order, and numbered along
// the dominator tree so that a question is answered without walking it. act.vor ("") is
// reached from the start, since its blocks answer in every room.
class Dominators {
 public:
  Dominators(const std::string& start, const std::vector<Way>& ways,
             const std::map<std::string, Room>& rooms) {
    auto node = [&](const std::string& name) {
      auto [at, added] = ids_.try_emplace(name, names_.size());
      if (added) names_.push_back(name);
      return at->second;
    };
    node(start);
    node("");
    std::vector<std::vector<std::size_t>> next;
    auto edge = [&](std::size_t from, std::size_t to) {
      if (next.size() <= std::max(from, to)) next.resize(std::max(from, to) + 1);
      next[from].push_back(to);
    };
    edge(0, 1);
    for (const Way& way : ways) {
      if (rooms.count(way.to) == 0 || (!way.from.empty() && rooms.count(way.from) == 0)) continue;
      edge(node(way.from), node(way.to));
    }
    next.resize(names_.size());
    order_rooms(next);
    find_dominators(next);
    number_tree();
  }

  bool reached(const std::string& room) const {
    auto found = ids_.find(room);
    return found != ids_.end() && order_[found->second] != unreached;
  }
  // Every way from the start to room passes through over (a room dominates itself).
  bool passes_through(const std::string& room, const std::string& over) const {
    const std::size_t r = ids_.at(room), o = ids_.at(over);
    return enter_[o] <= enter_[r] && leave_[r] <= leave_[o];
  }

 private:
  static constexpr std::size_t unreached = static_cast<std::size_t>(-1);

  // The post-order of a depth-first walk from the start, without recursion.
  void order_rooms(const std::vector<std::vector<std::size_t>>& next) {
    order_.assign(names_.size(), unreached);
    std::vector<bool> seen(names_.size(), false);
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    seen[0] = true;
    while (!stack.empty()) {
      auto& [at, edge] = stack.back();
      if (edge < next[at].size()) {
        const std::size_t to = next[at][edge++];
        if (!seen[to]) {
          seen[to] = true;
          stack.emplace_back(to, 0);
        }
        continue;
      }
      order_[at] = post_order_.size();
      post_order_.push_back(at);
      stack.pop_back();
    }
  }

  void find_dominators(const std::vector<std::vector<std::size_t>>& next) {
    std::vector<std::vector<std::size_t>> before(names_.size());
    for (std::size_t from = 0; from < next.size(); ++from) {
      if (order_[from] == unreached) continue;
      for (std::size_t to : next[from]) before[to].push_back(from);
    }
    idom_.assign(names_.size(), unreached);
    idom_[0] = 0;
    auto intersect = [&](std::size_t a, std::size_t b) {
      while (a != b) {
        while (order_[a] < order_[b]) a = idom_[a];
        while (order_[b] < order_[a]) b = idom_[b];
      }
      return a;
    };
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t k = post_order_.size(); k-- > 0;) {
        const std::size_t room = post_order_[k];
        if (room == 0) continue;
        std::size_t dominator = unreached;
        for (std::size_t from : before[room]) {
          if (idom_[from] == unreached) continue;
          dominator = dominator == unreached ? from : intersect(from, dominator);
        }
        if (dominator != unreached && idom_[room] != dominator) {
          idom_[room] = dominator;
          changed = true;
        }
      }
    }
  }

  // Entry and exit numbers of a walk of the dominator tree.
  void number_tree() {
    std::vector<std::vector<std::size_t>> children(names_.size());
    for (std::size_t room = 1; room < names_.size(); ++room) {
      if (idom_[room] != unreached) children[idom_[room]].push_back(room);
    }
    enter_.assign(names_.size(), 0);
    leave_.assign(names_.size(), 0);
    std::size_t clock = 0;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    enter_[0] = clock++;
    while (!stack.empty()) {
      auto& [at, child] = stack.back();
      if (child < children[at].size()) {
        const std::size_t next = children[at][child++];
        enter_[next] = clock++;
        stack.emplace_back(next, 0);
        continue;
      }
      leave_[at] = clock++;
      stack.pop_back();
    }
  }

  std::map<std::string, std::size_t> ids_;
  std::vector<std::string> names_;
  std::vector<std::size_t> order_, post_order_, idom_, enter_, leave_;
};

std::string place_name(const Place& place) {
  return place.file->shown + ":" + std::to_string(place.file->lines[place.index].number);
}

}  // namespace

// A room that one way lets the player into only after a test (a CHKITEM before the GOTO, a "%I"
// or "%N" before the "%P") and another way lets in without one, from where the player can come
// without passing through the room: the lock is bypassed, often by a copied room or a shortcut
// left in from testing.
void check_locked_ways(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  const std::optional<std::string> start = game.starting_room();
  if (!start || game.rooms.count(*start) == 0) return;
  const std::vector<Way> ways = game_ways(facts);
  const Dominators dominators(*start, ways, game.rooms);
  auto from_outside = [&](const Way& way) {
    const std::string& from = way.from;
    return way.to != from && game.rooms.count(way.to) != 0 && way.to != *start &&
           dominators.reached(from) && dominators.reached(way.to) &&
           !dominators.passes_through(from, way.to);
  };
  std::map<std::string, const Way*> locked;  // by room: the first guarded way in from outside
  for (const Way& way : ways) {
    if (way.guarded && from_outside(way)) locked.try_emplace(way.to, &way);
  }
  for (const Way& way : ways) {
    if (way.guarded || !from_outside(way)) continue;
    auto lock = locked.find(way.to);
    if (lock == locked.end()) continue;
    const bool directive = directive_of(way.place.text()) == Directive::go_on;
    findings.add(finding_at(
        way.place, Severity::warning,
        std::string(directive ? form_of(Directive::go_on).code
                              : form_of(Statement::go_to).keyword) +
            " " + way.to + " lets the player into the room without a test, while the way at " +
            place_name(lock->second->place) + " lets them in only as the " +
            (directive_of(lock->second->place.text()) == Directive::go_on ? "%I or %N"
                                                                          : "CHKITEM") +
            " before it allows: the player can come here from the start without passing "
            "through " +
            way.to +
            ", so this way bypasses that lock (test here as well, or remove the way if "
            "it is a shortcut left in)"));
  }
}

// The directions with a short form, each written both ways by most games.
struct Direction {
  std::string_view word, short_form;
};
constexpr Direction directions[] = {
    {"NORTH", "N"},      {"SOUTH", "S"},      {"EAST", "E"},       {"WEST", "W"},
    {"UP", "U"},         {"DOWN", "D"},       {"NORTHEAST", "NE"}, {"NORTHWEST", "NW"},
    {"SOUTHEAST", "SE"}, {"SOUTHWEST", "SW"},
};

// A room that answers a direction in one form but not in the other, in a game whose rooms
// mostly answer both: the form left out gets act.vor's answer (often "You cannot go that way.").
void check_short_ways(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  struct Single {
    Place place;
    std::string answered, missing;
  };
  std::vector<Single> singles;
  int both = 0;
  for (const auto& [name, room] : game.rooms) {
    if (!room_is_checked(room) || room.action == none) continue;
    std::map<std::string, std::size_t> labels;  // the command blocks found, by label
    for (const Block& block : room.blocks) {
      const std::string& label = room.source.lines[block.label].text;
      if (block.findable && block.first && label.front() == '@') labels.emplace(label, block.label);
    }
    for (const Direction& direction : directions) {
      const auto word = labels.find("@" + std::string(direction.word));
      const auto short_form = labels.find("@" + std::string(direction.short_form));
      const bool has_word = word != labels.end(), has_short = short_form != labels.end();
      if (has_word && has_short) {
        ++both;
      } else if (has_word) {
        singles.push_back({{&room.source, word->second},
                           std::string(direction.word),
                           std::string(direction.short_form)});
      } else if (has_short) {
        singles.push_back({{&room.source, short_form->second},
                           std::string(direction.short_form),
                           std::string(direction.word)});
      }
    }
  }
  if (both < 2 || static_cast<int>(singles.size()) >= both) return;
  for (const Single& single : singles) {
    const std::string label = "@" + single.missing;
    const std::string answer =
        facts.action_labels.count(label) != 0
            ? "act.vor's block " + label + " answers it"
            : "kovarn answers \"I don`t know what `" + single.missing + "` means.\"";
    findings.add(finding_at(single.place, Severity::warning,
                            "this room answers " + single.answered + " but not " + single.missing +
                                ", as the game's other rooms do: when the "
                                "player types " +
                                single.missing + " here, " + answer + " (add a block " + label +
                                " beside this one)"));
  }
}

// Rooms that look copied from an earlier one (by name) and kept what made the original itself:
// its title, or its picture together with every one of its ways.
void check_copied_rooms(const GameModel& game, const GameFacts&, FindingList& findings) {
  std::map<std::string, const Room*> by_title;
  std::map<std::string, const Room*> by_picture_and_ways;
  for (const auto& [name, room] : game.rooms) {
    if (!room_is_checked(room)) continue;
    const std::string& title = room.source.lines[room.title].text;
    std::string picture;
    if (description_found(room)) {
      const SourceFile& file = room.source;
      for (std::size_t i = file.script_line(description_first(room)); i < description_stop(room);
           i = file.script_line(i + 1)) {
        if (directive_of(file.lines[i].text) == Directive::draw) {
          picture = text_from_column(file.lines[i].text, directive_argument_column);
          break;
        }
      }
    }
    // The command blocks that move the player, each with where it leads.
    std::map<std::string, std::string> ways;
    for (const Block& block : room.blocks) {
      const std::string& label = room.source.lines[block.label].text;
      if (!block.findable || !block.first || label.front() != '@') continue;
      for (const BodyLine& line : block.body) {
        if (line.role == BodyLine::Role::statement && line.statement == Statement::go_to) {
          ways.emplace(label.substr(1), goto_target(room.source.lines[line.index].text));
          break;
        }
      }
    }
    std::vector<std::string> kept;
    const Room* original = nullptr;
    if (auto [first, added] = by_title.try_emplace(title, &room); !added) {
      original = first->second;
      kept.push_back("its title " + in_quotes(title));
    }
    if (!picture.empty() && ways.size() >= 2) {
      std::string key = picture;
      for (const auto& [label, to] : ways) key += '\n' + label + '\n' + to;
      auto [first, added] = by_picture_and_ways.try_emplace(key, &room);
      if (!added && (original == nullptr || original == first->second)) {
        original = first->second;
        std::string listed;
        for (const auto& [label, to] : ways) {
          listed += (listed.empty() ? "" : ", ") + label + " to " + to;
        }
        kept.push_back("its picture " + in_quotes(picture) + " and its ways (" + listed + ")");
      }
    }
    if (original == nullptr) continue;
    std::string what;
    for (std::size_t i = 0; i < kept.size(); ++i) what += (i == 0 ? "" : ", and ") + kept[i];
    findings.add(finding_at(room.source, room.title, Severity::warning,
                            "this room keeps " + what + " from rooms/" + original->name +
                                ".rm, as a copy of it would: the player cannot tell the two "
                                "apart (give it its own)"));
  }
}

// A command block that sends the player into the room it belongs to: kovarn enters the room
// afresh (its description again, its "%T" timers set again, its "%G" items given again). A
// room copied from the one that leads to it keeps that way. (Timer blocks that do it are the
// timer checks' finding.)
void check_own_room_ways(const GameModel& game, const GameFacts&, FindingList& findings) {
  for (const auto& [name, room] : game.rooms) {
    if (!room_is_checked(room)) continue;
    const SourceFile& file = room.source;
    for (const Block& block : room.blocks) {
      const std::string& label = file.lines[block.label].text;
      if (!block.findable || !block.first || label.front() != '@') continue;
      for (const BodyLine& line : block.body) {
        if (line.role != BodyLine::Role::statement || line.statement != Statement::go_to ||
            goto_target(file.lines[line.index].text) != name) {
          continue;
        }
        findings.add(finding_at(file, line.index, Severity::warning,
                                "this GOTO leads into the room it stands in: kovarn enters " +
                                    name +
                                    " afresh, shows its description again and sets its %T "
                                    "timers again (a room copied from the one that leads "
                                    "here keeps that way: lead elsewhere, or say it with SAY)"));
      }
    }
  }
}

}  // namespace kovarn::author
