// The blocks of act.vor and of the rooms: where they stand, their labels, their END and every
// statement with its columns and its argument.
#include "author/check/checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "text/text.h"

namespace kovarn::author {

namespace {

// The keyword a first word is one slip away from, if any.
std::string_view misspelled_keyword(std::string_view line) {
  const std::string word = upper_case(line.substr(0, line.find(' ')));
  // A word of two letters is one letter short of many three-letter words, so EN would count as
  // END. Words this short are left to the general warning in check_statement.
  if (word.size() < 3) return {};
  // END is tried before the statements, so it wins when a word is equally near to both.
  if (edit_distance(word, end_line) == 1) return end_line;
  for (const StatementForm& form : statement_forms) {
    if (edit_distance(word, form.keyword) == 1) return form.keyword;
  }
  return {};
}

// What the block checks of one file share.
struct BlockFile {
  // The members are references, so a BlockFile must not outlive the model, the facts or the list
  // it was built from. check_blocks makes one for each file and drops it when that file is done.
  const GameModel& game;
  const GameFacts& facts;
  const SourceFile& file;
  const std::vector<Block>& blocks;
  const Room* room;  // nullptr for act.vor
  FindingList& findings;

  // Columns count from 1, and 0 means that the finding singles out no column. The method can be
  // const because it changes the list behind the reference, not the BlockFile.
  void add(std::size_t index, Severity severity, std::string message,
           std::size_t column = 0) const {
    Finding finding = finding_at(file, index, severity, std::move(message));
    finding.column = static_cast<int>(column);
    findings.add(std::move(finding));
  }
  const std::string& text(std::size_t index) const { return file.lines[index].text; }
};

// Whether a search can find the block is already settled in block.findable; this only works out
// the reason, from the kind of file and the first characters of the label.
void check_findable(const BlockFile& f, const Block& block) {
  if (block.findable) return;
  const std::string& label = f.text(block.label);
  // The size test keeps a label of a single character from being read past its end.
  const bool global = label.size() > 1 && label[1] == '$';
  std::string why;
  if (f.room != nullptr) {
    if (label.front() == '@') {
      why = f.room->action == none ? "the room has no [ACTION] line, so its command blocks are "
                                     "never found"
                                   : "a command block before the room's [ACTION] line is never "
                                     "found";
    } else if (global) {
      why =
          "a global timer block (\"&$\") is searched only after act.vor's [TIMER] line, never "
          "in a room file";
    } else {
      why = f.room->timer == none ? "the room has no [TIMER] line, so its timer blocks are never "
                                    "found"
                                  : "a timer block before the room's [TIMER] line is never found";
    }
  } else if (!global) {
    why =
        "a room timer block (a label without \"$\") is searched only in the current room's file, "
        "never in act.vor";
  } else {
    // A null room means that the blocks are those of act.vor, and check_blocks builds such a
    // BlockFile only after testing game.actions, so it can be dereferenced here without another
    // test.
    why = f.game.actions->timer == none ? "act.vor has no [TIMER] line, so its timer blocks are "
                                          "never found"
                                        : "a timer block before act.vor's [TIMER] line is never "
                                          "found";
  }
  f.add(block.label, Severity::error, why);
}

// A room's label one slip away from a label of act.vor: the command the author meant gets
// act.vor's reply (a default such as "You cannot go that way."), which hides the typo.
void check_label_spelling(const BlockFile& f, const std::set<std::string>& room_labels,
                          std::size_t index, const std::string& label) {
  // The size includes the @, so commands of fewer than four characters are passed over: among such
  // short words a difference of one letter says little about a typo.
  if (!f.game.actions || label.size() < 5) return;
  if (f.facts.action_labels.count(label) != 0) return;
  const SourceFile& actions = f.game.actions->source;
  // Each id is an index into action_command_blocks. That block's label is in turn a line index in
  // act.vor, where the text of the label stands.
  for (const std::size_t id : f.facts.action_commands.one_slip_from(label)) {
    const std::string& other = actions.lines[f.facts.action_command_blocks[id]->label].text;
    // When the room has a block for the other label too, the two are taken as separate commands.
    // With @CAKE and @TAKE both in the room, @CAKE gives no warning about act.vor's @TAKE.
    if (room_labels.count(other) == 0) {
      f.add(index, Severity::warning,
            label + " is one letter away from act.vor's " + other +
                ": if it is meant to be that command, act.vor's block answers it instead");
      return;
    }
  }
}

// The command comes without its @. Each test returns after its finding, so a label gets at most
// one, and the reasons why it can never match come before the milder warnings.
void check_command_label(const BlockFile& f, std::size_t index, const std::string& command) {
  auto never = [&](const std::string& why) {
    f.add(index, Severity::error, why + ", so the label @" + command + " never matches");
  };
  if (std::any_of(command.begin(), command.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    never("commands are turned into upper case before the search");
    return;
  }
  if (command.find(',') != std::string::npos) {
    never("a typed command can never hold a comma (kovarn answers \"Redo from start\")");
    return;
  }
  if (command.size() > 255) {
    never("a typed command has at most 255 characters");
    return;
  }
  if (command.find('\t') != std::string::npos) {
    never("a typed command never holds a tab (the Tab key types blanks)");
    return;
  }
  // The empty test must come before front() and back(), which need at least one character. An
  // empty command goes on to the built-in commands below.
  if (!command.empty() && (command.front() == ' ' || command.back() == ' ')) {
    never("a typed command never begins or ends with a blank");
    return;
  }
  if (!command.empty() && command.front() == '"') {
    never("a double quote that begins a typed command is not part of it");
    return;
  }
  if (command.find("  ") != std::string::npos) {
    f.add(index, Severity::warning,
          "the label @" + command +
              " has two blanks together: only a command typed with the same two blanks matches "
              "it, which no player does (write one blank between words)");
    return;
  }
  // These are compared whole, while SAVE and LOAD are compared as beginnings: @LOOK DOOR passes,
  // but @LOAD GUN is reported.
  if (command.empty() || command == "LOOK" || command == "QUIT" || command == "INV") {
    f.add(index, Severity::warning,
          (command.empty() ? std::string("the empty command") : command) +
              " is a built-in command: this block never runs");
  } else if (command.rfind("SAVE", 0) == 0 || command.rfind("LOAD", 0) == 0) {
    f.add(index, Severity::warning,
          "a command that begins with " + command.substr(0, 4) +
              " is a savegame command: this block never runs");
  }
}

// A separator column that must be a blank; false (with its finding) when it is not.
bool check_separator(const BlockFile& f, std::size_t index, const StatementForm& form,
                     std::size_t column) {
  // Callers use the result to stop before they read the argument. With the separator off its
  // column the argument is off too, and testing it would report the same slip a second time.
  if (separator_is_blank(f.text(index), column)) return true;
  f.add(index, Severity::error,
        "column " + std::to_string(column) + " of " + std::string(form.keyword) +
            " must be a blank: its argument is read from a fixed column (write " +
            std::string(form.keyword) + ", one blank, then the argument)",
        column);
  return false;
}

// Returns true when the name is fit to be looked up, and otherwise adds the one finding that
// explains why not. It does not test whether the name exists.
bool check_name(const BlockFile& f, std::size_t index, const StatementForm& form,
                const std::string& name, std::string_view what) {
  if (what == "item" && !name.empty() && name.front() == '#') {
    f.add(index, Severity::error, hash_item_message(name));
    return false;
  }
  if (name.empty()) {
    f.add(index, Severity::error, std::string(form.keyword) + " names no " + std::string(what));
    return false;
  }
  // This is what a second blank after the keyword leads to: in "GOTO  HALL" the separator in
  // column 5 is right, but the argument then starts with the other blank.
  if (is_blank(name.front())) {
    f.add(index, Severity::error,
          "the " + std::string(what) + " " + in_quotes(name) +
              " begins with a blank: the argument starts in a fixed column, so write one blank "
              "after " +
              std::string(form.keyword));
    return false;
  }
  return true;
}

// Works from left to right through the blank before the digit, the digit, the blank after it and
// the item name, because each part can be judged only if those before it stand in their columns.
void check_condition(const BlockFile& f, std::size_t index, const StatementForm& form) {
  const std::string& line = f.text(index);
  if (!check_separator(f, index, form, form.count_column - 1)) return;
  const std::string condition = count_text(line, form);
  // A line that stops before the digit is treated as having a blank there, which leads to the
  // error below and avoids front() on an empty string.
  const char digit = condition.empty() ? ' ' : condition.front();
  // A digit from 2 to 9 still fills its column, so the checks go on to the item name. Any other
  // character returns, since the rest of the line may be shifted.
  if (digit >= '2' && digit <= '9') {
    f.add(index, Severity::warning,
          "CHKITEM " + std::string(1, digit) +
              " repeats the condition of the CHKITEM before it in the block: write 0 or 1");
  } else if (digit != '0' && digit != '1') {
    f.add(index, Severity::error,
          "CHKITEM needs 0 or 1 in column " + std::to_string(form.count_column) +
              " (1: the next line runs when the item is held, 0: when it is not); " +
              in_quotes(std::string(1, digit)) + " reads as 0",
          form.count_column);
    return;
  }
  if (!check_separator(f, index, form, form.count_column + form.count_width)) return;
  check_name(f, index, form, argument_text(line, form), "item");
}

void check_timer_statement(const BlockFile& f, std::size_t index, const StatementForm& form) {
  const std::string& line = f.text(index);
  if (!check_separator(f, index, form, form.keyword.size() + 1)) return;
  const TimerParts parts = timer_statement_parts(line);
  // With a count of one digit, everything after it stands one column early: "TIMER 5 BOMB" gives
  // the label as "OMB". The message shows both parts as they are read, and the return keeps the
  // separator test below from reporting the same shift again.
  if (!parts.count_ok) {
    f.add(index, Severity::error,
          "the count of TIMER is the two characters in columns " +
              std::to_string(form.count_column) + " and " +
              std::to_string(form.count_column + form.count_width - 1) + ": here it reads as " +
              number(number_from_text(parts.count)) + " and the label from column " +
              std::to_string(form.column) + " is " + in_quotes(parts.label) +
              " (write the count with two digits, such as 05)",
          form.count_column);
    return;
  }
  if (!check_separator(f, index, form, form.column - 1)) return;
  if (!check_name(f, index, form, parts.label, "timer label")) return;
  // The comparison is with the text 00, which is enough because count_ok has already settled the
  // form of the count.
  if (parts.count == "00") {
    f.add(index, Severity::warning, "a timer count of 00 never fires: this step's tick has run");
  }
}

// A statement, END or label after blanks or tabs: the reader looks for them in column 1.
bool check_indent(const BlockFile& f, std::size_t index) {
  // Returns true when it has added a finding, which tells the caller to leave the line alone. A
  // line that starts in column 1 gives false and goes on to the caller's other tests.
  const std::string& line = f.text(index);
  const std::size_t start = indented_start(line);
  if (start == 0) return false;
  const std::string kept = trimmed(line);
  Finding finding = finding_at(
      f.file, index, Severity::error,
      "this line begins with " + blanks_named(line.substr(0, start)) +
          (kept.front() == '@' || kept.front() == '&'
               ? ": a label must begin in column 1, so this is no label and no search finds it"
           : kept == end_line
               ? ": END must stand alone in column 1, so the block runs on past it"
               : ": a statement's keyword must stand in column 1, so kovarn passes the line over") +
          " (check --fix removes them)");
  finding.column = 1;
  f.findings.add(std::move(finding));
  return true;
}

void check_statement(const BlockFile& f, std::size_t index) {
  const std::string& line = f.text(index);
  const StatementForm* form = statement_form(line);
  // A line without a statement form gets at most one finding, from the most exact explanation to
  // the most general: indented, nearly END, a misspelled keyword, and last a plain warning. Blank
  // lines get none.
  if (form == nullptr) {
    const std::string kept = trimmed(line);
    if (kept.empty()) return;
    if (check_indent(f, index)) return;
    // This has to come before the misspelled keywords, which know END as well but would say that
    // the line is merely passed over, not that the block runs on.
    if (near_miss(line, end_line)) {
      f.add(index, Severity::error,
            in_quotes(line) +
                " is not an end line, which must be exactly END: the block runs on past it" +
                (trimmed(line) == end_line ? " (check --fix mends it)" : ""));
      return;
    }
    if (std::string_view keyword = misspelled_keyword(line); !keyword.empty()) {
      f.add(index, Severity::error,
            in_quotes(line.substr(0, line.find(' '))) +
                " is no statement, so kovarn passes the line over (" + std::string(keyword) + "?)");
      return;
    }
    f.add(index, Severity::warning, "this line is no statement: kovarn passes it over");
    return;
  }
  // Columns count from 1, so the separator after a keyword of k letters is in column k + 1: column
  // 5 for GOTO.
  const std::size_t k = form->keyword.size();
  const std::string argument = argument_text(line, *form);
  switch (form->statement) {
    case Statement::say:
      // The result is not used here, unlike for the names below: the text is shown rather than
      // looked up, so its width matters even when the separator is wrong.
      check_separator(f, index, *form, k + 1);
      check_text_width(f.file, index, argument, form->column, f.findings);
      break;
    case Statement::go_to:
      // The room is looked up only after both tests pass. Otherwise a name that is merely off its
      // column would also be reported as a room without a file.
      if (check_separator(f, index, *form, k + 1) &&
          check_name(f, index, *form, argument, "room")) {
        check_room_reference(f.game, f.facts, {&f.file, index}, argument, "GOTO", f.findings);
      }
      break;
    case Statement::score:
      check_separator(f, index, *form, k + 1);
      // Blank points are a warning because they add 0. Text that is no plain number is an error,
      // and the message gives the number that is read from it, rounded half to even.
      if (trimmed(argument).empty()) {
        f.add(index, Severity::warning, "SCORE without a number adds 0");
      } else if (!plain_number(argument, true)) {
        f.add(index, Severity::error,
              "the points " + in_quotes(argument) + " are not a number: kovarn adds " +
                  number(round_half_even(number_from_text(argument))));
      }
      break;
    case Statement::item:
    case Statement::silent_item:
    case Statement::remove_item:
      if (check_separator(f, index, *form, k + 1)) check_name(f, index, *form, argument, "item");
      break;
    case Statement::wait:
    case Statement::lose:
    case Statement::win:
      // These keywords take no argument and match by their first letters, so a line of text such
      // as "WINDOW" is a WIN statement. Anything after the keyword, even a blank, brings the
      // warning.
      if (line.size() > k) {
        f.add(index, Severity::warning,
              "this line is a " + std::string(form->keyword) +
                  " statement: every line that begins with the letters " +
                  std::string(form->keyword) + " is one");
      }
      break;
    case Statement::check_item:
      check_condition(f, index, *form);
      break;
    case Statement::timer:
      check_timer_statement(f, index, *form);
      break;
    case Statement::cancel_timer:
      if (check_separator(f, index, *form, k + 1)) {
        check_name(f, index, *form, argument, "timer label");
      }
      break;
    case Statement::load_drawing:
      // As with rooms, the tests come first, and here they also keep an empty name from
      // check_picture_reference, which has no case for it.
      if (check_separator(f, index, *form, k + 1) &&
          check_name(f, index, *form, argument, "picture")) {
        check_picture_reference(f.game, f.facts, {&f.file, index}, argument, "LOADDRAW",
                                f.findings);
      }
      break;
    case Statement::none:
      break;
  }
}

// Follows the role each line was given when the block was read, since the same text can be a
// statement in one place and a message in another. Two things are carried from line to line:
// whether something like END was seen, and which line leaves the block.
void check_body(const BlockFile& f, const Block& block) {
  bool near_end = false;
  std::size_t left = none;  // the unconditional GOTO, LOSE or WIN that leaves the block
  bool reported_dead = false;
  for (const BodyLine& line : block.body) {
    const std::string& statement_text = f.text(line.index);
    switch (line.role) {
      case BodyLine::Role::statement:
        // check_statement reports this line as a faulty END, so the error about a missing END is
        // held back below and one slip gives one finding.
        if (near_miss(statement_text, end_line)) near_end = true;
        if (left != none && !reported_dead && !statement_text.empty()) {
          f.add(line.index, Severity::warning,
                "never runs: the line " + std::to_string(f.file.lines[left].number) +
                    " leaves the block before it");
          reported_dead = true;
        }
        check_statement(f, line.index);
        // Past a conditional END the line still runs whenever it is reached, so what follows
        // an unguarded GOTO, LOSE or WIN never runs there either.
        if (!line.guarded &&
            (line.statement == Statement::go_to || line.statement == Statement::lose ||
             line.statement == Statement::win)) {
          left = line.index;
        }
        break;
      case BodyLine::Role::second_message:
        // A message is plain text, so only its width matters, counted from column 1. If it begins
        // like a statement it is run when the item is given now, and that is reported instead.
        if (line.statement == Statement::none) {
          check_text_width(f.file, line.index, statement_text, 1, f.findings);
        } else {
          const StatementForm* form = statement_form(statement_text);
          f.add(line.index, Severity::error,
                "the second message of ITEM begins like the statement " +
                    std::string(form->keyword) +
                    ": when the item is given now, this line is run as that statement");
        }
        break;
      case BodyLine::Role::skipped_comment:
        f.add(line.index, Severity::error,
              "a comment line right after CHKITEM is the line it skips, so the statement after it "
              "always runs");
        break;
      // Unlike the second message, this line is checked for width alone, even when it begins like
      // a statement.
      case BodyLine::Role::first_message:
        check_text_width(f.file, line.index, statement_text, 1, f.findings);
        break;
      // An END that depends on a condition is a proper way to leave the block, so there is nothing
      // to report.
      case BodyLine::Role::conditional_end:
        break;
    }
  }
  // These items ran into the end of the block before both of their message lines were found.
  for (std::size_t item : block.short_items) {
    f.add(item, Severity::error,
          "ITEM needs two message lines after it (given now, held already), but the block's END "
          "or the next block follows");
  }
  if (!block.ended && !near_end) {
    // For a block without END, stop is the number of lines when the file ran out, and otherwise
    // the index of the next block's label. The test must come first, because f.text(block.stop)
    // would read past the lines in the former case.
    const bool at_file_end = block.stop >= f.file.lines.size();
    f.add(block.label, Severity::error,
          at_file_end ? "the block has no END: it runs to the end of its file"
                      : "the block has no END before the next block " + f.text(block.stop) +
                            " on line " + std::to_string(f.file.lines[block.stop].number) +
                            ": it runs on into that block's statements");
  }
}

// Goes over the blocks twice. All labels must be known before the second pass, because
// check_label_spelling asks whether the room has a label that may stand further down.
void check_file_blocks(const BlockFile& f) {
  std::set<std::string> labels;
  std::map<std::string, const Block*> first_found;  // the block each search finds, by label
  for (const Block& block : f.blocks) {
    labels.insert(f.text(block.label));
    // Blocks that no search finds are left out, so they cannot be named as the one that hides a
    // later block. The map points into f.blocks, which stays unchanged while it is in use.
    if (block.findable && block.first) first_found.emplace(f.text(block.label), &block);
  }
  for (const Block& block : f.blocks) {
    const std::string& label = f.text(block.label);
    check_findable(f, block);
    // The block is in a place where searches look, but an earlier one with the same label takes
    // its turn.
    if (block.findable && !block.first) {
      if (auto other = first_found.find(label); other != first_found.end()) {
        f.add(block.label, Severity::warning,
              "never runs: the block " + label + " on line " +
                  std::to_string(f.file.lines[other->second->label].number) + " comes first");
      }
    }
    if (label.front() == '@') check_command_label(f, block.label, label.substr(1));
    if (label.front() == '@' && f.room != nullptr && block.findable) {
      check_label_spelling(f, labels, block.label, label);
    }
    // The body is checked even when the block never runs, so that mending its label does not
    // uncover a new set of errors.
    check_body(f, block);
  }
}

// Statement lines between blocks, which nothing runs.
void check_outside_blocks(const BlockFile& f, std::size_t from) {
  std::vector<bool> inside(f.file.lines.size(), false);
  for (const Block& block : f.blocks) {
    // A block that runs to the end of the file has stop equal to the number of lines, so it is cut
    // to the last index. In a file of 40 lines, stop 40 becomes 39. A block has at least its label
    // line, so the subtraction cannot wrap around.
    const std::size_t last = std::min(block.stop, f.file.lines.size() - 1);
    // The line at stop counts as inside: it is the block's END or the label of the next block.
    for (std::size_t i = block.label; i <= last; ++i) inside[i] = true;
  }
  for (std::size_t i = from; i < f.file.lines.size(); ++i) {
    const SourceLine& line = f.file.lines[i];
    // The order matters: check_indent adds a finding as it tests, so lines inside blocks, which
    // check_body has handled, and comments must be ruled out before it is called.
    if (inside[i] || line.comment() || check_indent(f, i)) continue;
    if (statement_of(line.text) == Statement::none) continue;
    f.add(i, Severity::warning, "this statement stands outside any block: it never runs");
  }
}

}  // namespace

void check_blocks(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  if (game.actions && game.actions->readable) {
    const ActionFile& actions = *game.actions;
    for (std::size_t i = 0; i < actions.source.lines.size(); ++i) {
      const SourceLine& line = actions.source.lines[i];
      // Exact section lines and unrelated text pass. A near miss is searched for in the whole
      // file, as it may stand inside a block as well as between blocks.
      if (!line.comment() && near_miss(line.text, timer_section)) {
        findings.add(finding_at(
            actions.source, i, Severity::error,
            in_quotes(line.text) + " is not the section line [TIMER], which must be exact"));
      }
    }
    // The null room is what tells the checks below that these are act.vor's blocks.
    const BlockFile f{game, facts, actions.source, actions.blocks, nullptr, findings};
    check_file_blocks(f);
    check_outside_blocks(f, 0);
  }
  for (const auto& [name, room] : game.rooms) {
    // A room that is not to be checked is skipped whole, so its blocks bring no findings.
    if (!room_is_checked(room)) continue;
    const BlockFile f{game, facts, room.source, room.blocks, &room, findings};
    check_file_blocks(f);
    // Starts after the description, whose text may begin like a statement without being one. When
    // no end of the description was found, the start is the number of lines and the loop does
    // nothing.
    check_outside_blocks(
        f, room.description_end != none ? room.description_end + 1 : room.source.lines.size());
  }
}

}  // namespace kovarn::author
