// The game as a whole: items tested and given, the rooms the start leads to, act.vor's blocks
// that every room answers first, the maximum score, the action file and the saves folder.
#include "author/check/checks.h"

#include <map>
#include <set>

#include "text/text.h"

namespace kovarn::author {

namespace {

// Each tested item that is not given under exactly the same name gets one finding per place that
// tests it. The wording depends on whether a name differing only in letter case or outer blanks is
// given: with "Lamp" given, a test for "lamp" points to that giver.
void check_items(const GameFacts& facts, FindingList& findings) {
  // The items given by their names in upper case without blanks around them: of several, the
  // last in name order.
  std::map<std::string, std::string> given_by_spelling;
  for (const auto& [given, where] : facts.given) {
    given_by_spelling[upper_case(trimmed(given))] = given;
  }
  for (const auto& [item, places] : facts.tested) {
    if (facts.given.count(item) != 0) continue;
    auto spelled = given_by_spelling.find(upper_case(trimmed(item)));
    const std::string other = spelled != given_by_spelling.end() ? spelled->second : "";
    for (const Place& place : places) {
      if (!other.empty()) {
        // The lookup cannot fail, because other was taken from the keys of facts.given. front()
        // needs at least one place recorded for each given item.
        const Place& at = facts.given.at(other).front();
        findings.add(finding_at(place, Severity::error,
                                "the item " + in_quotes(item) + " is tested here but given as " +
                                    in_quotes(other) + " (" + at.file->shown + ":" +
                                    std::to_string(at.file->lines[at.index].number) +
                                    "): items are compared exactly, so the test never sees it"));
      } else {
        // This claim rests on the absence of a giver in the whole game, while the finding above
        // can name a line to compare with.
        findings.add_game_wide(finding_at(place, Severity::error,
                                          "no ITEM, SITEM or %G ever gives the item " +
                                              in_quotes(item) +
                                              ": this test always finds it missing"));
      }
    }
  }
}

void check_reachable(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  const std::optional<std::string> start = game.starting_room();
  // Without a starting room that exists, nothing would count as reached and the loop would blame
  // every recognized room, so the check stops.
  if (!start || game.rooms.count(*start) == 0) return;
  // The rooms the facts found a first step for are those the ways lead to from the start.
  const std::map<std::string, int>& reached = facts.earliest_step;
  for (const auto& [name, room] : game.rooms) {
    if (reached.count(name) != 0 || !room.recognized) continue;
    findings.add_game_wide(finding_at(room.source, room.marker, Severity::warning,
                                      "no GOTO or %P leads here from the starting room " + *start));
  }
}

// Command blocks of act.vor that every room answers itself.
void check_shadowed_actions(const GameModel& game, FindingList& findings) {
  if (!game.actions) return;
  std::vector<const Room*> answering;
  for (const auto& [name, room] : game.rooms) {
    // A room without an action section does not count, since not even act.vor's commands work in
    // it and it can never pass one on.
    if (room.recognized && room.action != none) answering.push_back(&room);
  }
  if (answering.empty()) return;
  // How many of those rooms answer each label with a block of their own.
  std::map<std::string, std::size_t> answered;
  for (const Room* room : answering) {
    // A set, so that a label standing twice in one room counts once. Otherwise, with two answering
    // rooms, one room holding it twice would reach 2 and look like both.
    std::set<std::string> own;
    for (const Block& block : room->blocks) {
      if (block.findable) own.insert(room->source.lines[block.label].text);
    }
    for (const std::string& label : own) ++answered[label];
  }
  const ActionFile& actions = *game.actions;
  for (const Block& block : actions.blocks) {
    const std::string& label = actions.source.lines[block.label].text;
    // label.front() needs a label that is not empty. Later blocks with the same label and labels
    // that do not start with @ are passed over.
    if (!block.first || label.front() != '@') continue;
    auto count = answered.find(label);
    // One answering room without the label is enough to let the block run, so the count must equal
    // the number of answering rooms: 4 of 5 reports nothing.
    if (count != answered.end() && count->second == answering.size()) {
      findings.add(finding_at(
          actions.source, block.label, Severity::note,
          "every room answers " + label + " with a block of its own: this block never runs"));
    }
  }
}

// The points of a block's SCORE lines above zero.
double block_points(const SourceFile& file, const Block& block, std::string& lines) {
  // Besides the returned sum, the text of the whole body is appended to lines, which check_score
  // uses as the key for spotting copies of a block.
  double points = 0;
  for (const BodyLine& line : block.body) {
    const std::string& text = file.lines[line.index].text;
    lines += text + "\n";
    if (line.role == BodyLine::Role::statement && line.statement == Statement::score) {
      // The amount is rounded before it is compared with zero, so one that rounds to zero adds
      // nothing. Negative amounts are left out and do not lower the sum.
      const double value =
          round_half_even(number_from_text(argument_text(text, form_of(Statement::score))));
      if (value > 0) points += value;
    }
  }
  return points;
}

void check_score(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  if (!facts.max_score) return;
  std::set<std::string> seen;
  double total = 0;
  auto add_blocks = [&](const SourceFile& file, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
      if (!block.findable || !block.first) continue;
      std::string lines;
      const double points = block_points(file, block, lines);
      // Blocks without points never enter seen. A block worth 5 copied line for line into two
      // rooms adds 5, not 10, whichever file it came from first.
      if (points > 0 && seen.insert(lines).second) total += points;
    }
  };
  if (game.actions) add_blocks(game.actions->source, game.actions->blocks);
  for (const auto& [name, room] : game.rooms) add_blocks(room.source, room.blocks);
  // This relies on facts.max_score being set only when the header exists and has its fifth line,
  // as neither is tested here.
  const Place place{&*game.header, game.header_lines[4]};
  const std::string sum = "the positive SCORE points of the game add up to " + number(total) +
                          " (blocks with the same lines counted once)";
  const std::int16_t max_score = *facts.max_score;
  // With a maximum of 100, a total of 80 gives the warning, 120 gives the note and exactly 100
  // gives nothing.
  if (total < max_score) {
    findings.add_game_wide(finding_at(
        place, Severity::warning,
        sum + ": the maximum score " + std::to_string(max_score) + " can never be reached"));
  } else if (total > max_score) {
    findings.add(finding_at(place, Severity::note,
                            sum + ", more than the maximum score " + std::to_string(max_score) +
                                ": make sure no points can be earned twice"));
  }
}

}  // namespace

// A missing act.vor or saves folder does not end the run: the checks between them test for
// themselves whether the parts they need are there.
void check_whole_game(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  if (!game.actions) {
    findings.add(file_finding(game.shown_path("act.vor"), Severity::warning,
                              "no action file act.vor: every command that a room does not answer "
                              "gets \"I don`t know what ... means.\""));
  }
  check_items(facts, findings);
  check_reachable(game, facts, findings);
  check_shadowed_actions(game, findings);
  check_score(game, facts, findings);
  if (!game.saves) {
    findings.add(file_finding(game.shown_path("saves"), Severity::warning,
                              "no saves folder: SAVE writes nothing and says nothing, and LOAD "
                              "finds no savegame (ship the folder with a file such as .keep in "
                              "it)"));
  }
}

}  // namespace kovarn::author
