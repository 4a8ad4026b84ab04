// Conditions as kovarn reads them, where the author's meaning and kovarn's differ: in a
// description, a condition that drops another condition, a test that a "%G" or "%R" just above
// settles, a statement among the text lines, two branches that test the same thing, and lines
// after the "%P" that leaves the room; in a block, a CHKITEM that the CHKITEM above skips and a
// statement written as ITEM's first message.
#include <map>
#include <string>
#include <vector>

#include "author/check/checks.h"

namespace kovarn::author {

namespace {

bool is_condition(std::string_view line) {
  const Directive directive = directive_of(line);
  return directive == Directive::drop_if_held || directive == Directive::drop_unless_held;
}

// What an author who wrote a statement in a description may have meant instead: the directive
// that does it there.
std::string instead_of(std::string_view keyword) {
  const auto with = [](std::string_view what, Directive directive) {
    return std::string(what) + " with " + std::string(form_of(directive).code);
  };
  switch (statement_of(keyword)) {
    case Statement::go_to:
      return with("move the player", Directive::go_on);
    case Statement::item:
    case Statement::silent_item:
      return with("give an item", Directive::give_item);
    case Statement::remove_item:
      return with("take an item", Directive::take_item);
    case Statement::timer:
      return with("set a timer", Directive::timer);
    case Statement::load_drawing:
      return with("show a picture", Directive::draw);
    case Statement::wait:
      return with("pause", Directive::pause);
    case Statement::check_item:
      return with("test an item", Directive::drop_if_held) + " or " +
             std::string(form_of(Directive::drop_unless_held).code);
    case Statement::say:
      return "write the text alone";
    default:
      return "put it in a command or timer block";
  }
}

// A text line that begins with a statement as a block would hold it: the keyword in capitals,
// then a blank and its argument (or nothing, for those without one).
std::string_view statement_written(std::string_view line) {
  if (line == end_line) return end_line;
  for (const StatementForm& form : statement_forms) {
    const std::string_view keyword = form.keyword;
    if (line.rfind(keyword, 0) != 0) continue;
    if (form.column == 0 ? line.size() == keyword.size()
                         : line.size() > keyword.size() + 1 && line[keyword.size()] == ' ') {
      return keyword;
    }
  }
  return {};
}

struct Condition {
  std::size_t index = none;  // the condition line
  std::string directive, item;
  std::size_t dropped = none;  // the line it may drop
};

void check_conditions_of(const Room& room, FindingList& findings) {
  const SourceFile& file = room.source;
  auto line_number = [&](std::size_t index) { return std::to_string(file.lines[index].number); };
  // The last "%G" or "%R" of each item that always runs on entry, by item.
  std::map<std::string, std::size_t> settled;
  Condition before;         // the condition on the line before, if that line is one
  Condition last_branch;    // the last condition whose dropped line has been read
  std::size_t left = none;  // the "%P" that always leaves the room
  for (std::size_t i = file.script_line(description_first(room)); i < description_stop(room);
       i = file.script_line(i + 1)) {
    const std::string& line = file.lines[i].text;
    const Place place{&file, i};
    const bool dropped = before.index != none;
    if (left != none) {
      findings.add(finding_at(place, Severity::warning,
                              "never shown: the %P on line " + line_number(left) +
                                  " leaves the room before this line is reached"));
      break;
    }
    const Directive kind_of_line = directive_of(line);
    const std::string directive = line.substr(0, 2);  // as the author wrote it, for the messages
    const std::string argument = kind_of_line == Directive::none
                                     ? std::string()
                                     : argument_text(line, form_of(kind_of_line));
    if (is_condition(line) && dropped) {
      findings.add(finding_at(
          place, Severity::warning,
          "this " + directive + " is the line that the " + before.directive + " on line " +
              line_number(before.index) +
              " drops: a condition covers only the one line after it, so when it drops this one "
              "the line below shows whatever " +
              in_quotes(argument) + " is (give each line its own condition)"));
    }
    if (is_condition(line) && !dropped) {
      if (auto given = settled.find(argument); given != settled.end() && !argument.empty()) {
        const std::string& by = file.lines[given->second].text;
        const bool held = directive_of(by) == Directive::give_item;
        const bool drops = (kind_of_line == Directive::drop_if_held) == held;
        findings.add(finding_at(
            place, Severity::warning,
            "the " + by.substr(0, 2) + " on line " + line_number(given->second) + " has just " +
                (held ? "given " : "taken ") + in_quotes(argument) + ", so this " + directive +
                (drops ? " always drops the next line" : " never drops the next line") +
                " when the room is entered (test the item before the line that " +
                (held ? "gives" : "takes") + " it)"));
      }
      // Two branches in a row that test the same: where only one of their lines can take
      // effect (a picture, a move), the author meant the second to be the other branch.
      const std::string& previous_line =
          last_branch.dropped != none ? file.lines[last_branch.dropped].text : std::string();
      const std::size_t next = file.script_line(i + 1);
      if (last_branch.dropped != none && file.script_line(last_branch.dropped + 1) == i &&
          last_branch.directive == directive && last_branch.item == argument &&
          next < description_stop(room)) {
        const Directive kind = directive_of(previous_line);
        if ((kind == Directive::draw || kind == Directive::go_on) &&
            directive_of(file.lines[next].text) == kind) {
          findings.add(
              finding_at(place, Severity::warning,
                         "this " + directive + " tests " + in_quotes(argument) + " as the " +
                             directive + " on line " + line_number(last_branch.index) +
                             " does, so both its branches are dropped together and shown together" +
                             (kind == Directive::draw
                                  ? ": the second picture is drawn over the first, or neither is"
                                  : ": the first %P leaves, or neither does") +
                             " (write " +
                             std::string(form_of(kind_of_line == Directive::drop_if_held
                                                     ? Directive::drop_unless_held
                                                     : Directive::drop_if_held)
                                             .code) +
                             " for the other branch)"));
        }
      }
    }
    if (!dropped && !is_directive(line)) {
      if (const std::string_view keyword = statement_written(line); !keyword.empty()) {
        findings.add(finding_at(place, Severity::warning,
                                "this line begins with the statement " + std::string(keyword) +
                                    ", but a description's lines are text: kovarn shows it as "
                                    "it stands (" +
                                    instead_of(keyword) + ")"));
      }
    }
    if (!dropped &&
        (kind_of_line == Directive::give_item || kind_of_line == Directive::take_item) &&
        !argument.empty()) {
      settled[argument] = i;
    }
    if (!dropped && kind_of_line == Directive::go_on) left = i;
    if (dropped) last_branch = before;
    before = is_condition(line) && !dropped
                 ? Condition{i, directive, argument, file.script_line(i + 1)}
                 : Condition{};
  }
}

// A CHKITEM right under another is the line that one skips: when the first condition fails,
// the second test is skipped and the line below it runs whatever its item is.
void check_block_conditions(const SourceFile& file, const std::vector<Block>& blocks,
                            FindingList& findings) {
  for (const Block& block : blocks) {
    std::size_t before = none;
    for (const BodyLine& line : block.body) {
      const bool test =
          line.role == BodyLine::Role::statement && line.statement == Statement::check_item;
      if (test && line.guarded && before != none) {
        findings.add(finding_at(
            file, line.index, Severity::warning,
            "this CHKITEM is the line that the CHKITEM on line " +
                std::to_string(file.lines[before].number) +
                " skips: a condition covers only the one line after it, so when that one fails "
                "the line below runs whatever this item is (test each item right before the "
                "line it guards)"));
      }
      before = test ? line.index : none;
      // ITEM's first message is printed as it stands, a statement's keyword with it.
      if (line.role != BodyLine::Role::first_message) continue;
      const std::string_view keyword = statement_written(file.lines[line.index].text);
      if (keyword.empty()) continue;
      findings.add(finding_at(file, line.index, Severity::warning,
                              "ITEM's first message is text, shown when the item is given: "
                              "kovarn prints this line with its " +
                                  std::string(keyword) +
                                  (keyword == "SAY" ? " (write the text alone)"
                                                    : " and does not run it (put the statement "
                                                      "after the two message lines)")));
    }
  }
}

}  // namespace

void check_description_conditions(const GameModel& game, const GameFacts&, FindingList& findings) {
  if (game.actions && game.actions->readable) {
    check_block_conditions(game.actions->source, game.actions->blocks, findings);
  }
  for (const auto& [name, room] : game.rooms) {
    if (description_found(room)) check_conditions_of(room, findings);
    if (room_is_checked(room)) check_block_conditions(room.source, room.blocks, findings);
  }
}

}  // namespace kovarn::author
