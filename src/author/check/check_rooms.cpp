// Each room file: its marker, title and description with its directives, and its section lines.
#include "author/check/checks.h"
#include "author/model/characters.h"

#include "console/screen.h"
#include "interpreter/play_screen.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

// Searches backwards from the line before index, so index itself is never looked at: for 3 it
// tries 2, 1 and 0. For 0 the loop does not run and the result is none, without the unsigned
// counter wrapping into an access.
std::size_t last_script_line_before(const SourceFile& file, std::size_t index) {
  for (std::size_t i = index; i-- > 0;) {
    if (!file.lines[i].comment()) return i;
  }
  return none;
}

// A "%I" or "%N": the line after it may be dropped.
bool drops_next(std::string_view line) {
  const Directive directive = directive_of(line);
  return directive == Directive::drop_if_held || directive == Directive::drop_unless_held;
}

// A "%P" that is not the line a "%I" or "%N" may drop: the room is left as it is entered.
bool leaves_on_entry(const Room& room) {
  const SourceFile& file = room.source;
  if (!description_found(room)) return false;
  bool condition_before = false;
  for (std::size_t i = file.script_line(description_first(room)); i < description_stop(room);
       i = file.script_line(i + 1)) {
    const std::string& line = file.lines[i].text;
    const bool conditional = condition_before;
    condition_before = drops_next(line);
    if (directive_of(line) == Directive::go_on && !conditional) return true;
  }
  return false;
}

// How the text window shows a description on entry: its rows from the last pause ("%S") on,
// with every line a "%I" or "%N" may drop counted. The command loop then prints an empty line
// and the prompt on the window's last row; past the rows above those two, the first lines
// scroll away before the player can read them.
class Layout {
 public:
  // The window has last_row - text_top_row + 1 rows, both ends included; taking off the empty line
  // and the prompt leaves this number.
  static constexpr int rows_shown = last_row - text_top_row - 1;

  void text(std::string_view line, std::size_t index) {
    // Once the room has been left, later lines no longer add rows.
    if (left_) return;
    rows_ += window_rows(line);
    // Only the first line that overflows is kept. If 10 rows were shown, lines of 6, 3 and 2 rows
    // would bring the count to 6, 9 and 11, and the third would be remembered.
    if (rows_ > rows_shown && first_lost_ == none) first_lost_ = index;
    // A pause resets rows_ but not this maximum or first_lost_, so an overflow before a %S is
    // still reported at the end.
    most_ = std::max(most_, rows_);
  }
  void pause() { rows_ = 0; }  // "Press any key..." has been read: it may scroll away
  void leave() { left_ = true; }
  // Gives at most one finding for a description, however many of its stretches overflow. It is to
  // be called after the last line has been added, when most_ is final.
  void report(const SourceFile& file, FindingList& findings) const {
    if (first_lost_ == none) return;
    findings.add(finding_at(file, first_lost_, Severity::warning,
                            "the description takes " + std::to_string(most_) +
                                " rows of the text window, which shows " +
                                std::to_string(rows_shown) +
                                " above the empty line and the prompt: from this line on it "
                                "scrolls its first lines "
                                "away before the player can read them (shorten it, or put a %S "
                                "line before this one to pause)"));
  }

 private:
  int rows_ = 0, most_ = 0;
  std::size_t first_lost_ = none;
  bool left_ = false;
};

// The status line shows the title from column 2 and the score part ("|" score "/" maximum)
// ending in column 79; a longer title runs under the score part.
void check_title(const Room& room, const GameFacts& facts, FindingList& findings) {
  const std::string& title = room.source.lines[room.title].text;
  // The score is given as much room as the maximum. Without a maximum score the width of 0 is
  // used, so the title can still be checked.
  const std::size_t score_width = number_text(facts.max_score.value_or(0)).size();
  // The 4 is made up of column 1, column 80, the bar and the slash. With 80 columns and a maximum
  // three characters wide, the score part fills columns 72 to 79, which leaves columns 2 to 71 for
  // the title: 80 - 4 - 6 = 70 characters.
  const std::size_t room_for_title = Screen::columns - 4 - 2 * score_width;
  if (title.size() <= room_for_title) return;
  findings.add(finding_at(room.source, room.title, Severity::error,
                          "the title is " + std::to_string(title.size()) +
                              " characters long: the status line has room for " +
                              std::to_string(room_for_title) +
                              " beside the score, so kovarn shows the score over its end and "
                              "wraps the rest into the text window (shorten it)"));
}

// The tests run from the count to the label, and each failure returns, because a misplaced count
// also shifts the label and would only cause further findings with the same origin.
void check_description_timer(const Place& place, FindingList& findings) {
  const std::string& line = place.text();
  const DirectiveForm& form = form_of(Directive::timer);
  const std::string code(form.code);
  const std::string label_column = std::to_string(form.column);
  const TimerParts parts = timer_directive_parts(line);
  if (!parts.count_ok) {
    findings.add(finding_at(
        place, Severity::error,
        "the count of " + code + " is the two characters in columns " +
            std::to_string(form.count_column) + " and " +
            std::to_string(form.count_column + form.count_width - 1) + ": here it reads as " +
            number(number_from_text(parts.count)) + " and the label from column " + label_column +
            " is " + in_quotes(parts.label) + " (write the count with two digits, such as 05)"));
    return;
  }
  // form.column - 1 is the column just before the label, which must separate it from the count.
  if (!separator_is_blank(line, form.column - 1)) {
    findings.add(finding_at(place, Severity::error,
                            "the label of " + code + " starts in column " + label_column +
                                ": write " + code +
                                ", a blank, the two-digit count, a blank, then the label (here "
                                "it is " +
                                in_quotes(parts.label) + ")"));
    return;
  }
  if (parts.label.empty()) {
    findings.add(finding_at(place, Severity::error,
                            code + " names no timer label (from column " + label_column + ")"));
    return;
  }
  // A count of 00 is well formed and passes the tests above, so it needs a test of its own and is
  // only a warning.
  if (parts.count == "00") {
    findings.add(finding_at(place, Severity::warning,
                            "a timer count of 00 never fires: this step's tick has run"));
  }
}

// Needs a room with a title, since room.title is used as a line index when there is no description
// line. Wherever the description can still be delimited the check goes on after an error, so that
// one run reports the faults of the lines inside it too.
void check_description(const GameModel& game, const GameFacts& facts, const Room& room,
                       const std::string& not_found, FindingList& findings) {
  const SourceFile& file = room.source;
  if (room.description == none) {
    // The finding falls back on the title. If several lines look like a misspelt &DESC, the last
    // one is named, because the loop does not stop at the first.
    std::size_t at = room.title;
    for (std::size_t i = room.title + 1; i < file.lines.size(); ++i) {
      if (near_miss(file.lines[i].text, description_start)) at = i;
    }
    // Without &DESC, a file whose last line is exactly %H gets no finding here, and the check goes
    // on with the bounds from description_first and description_stop. back() is valid because the
    // title line exists.
    const bool empty_description = file.lines.back().text == description_end;
    if (!empty_description) {
      findings.add(finding_at(
          file, at, Severity::error,
          std::string(at != room.title ? "this is not the line &DESC, which must be exact: " : "") +
              "the room has no line &DESC to start its description: " + not_found));
      return;
    }
  }
  const std::size_t first = description_first(room);
  const std::size_t end = description_stop(room);
  // Two cases are told apart: a line that was meant as %H but is not exact, which is named, and no
  // such line at all, which is reported at &DESC or, without one, at the title.
  if (!room.exact_end) {
    if (room.description_end != none) {
      findings.add(finding_at(
          file, room.description_end, Severity::error,
          in_quotes(file.lines[room.description_end].text) +
              " is not exactly %H, so it does not end the description: the room shows the "
              "lines after it (its actions) as text and " +
              not_found + " (check --fix mends it)"));
    } else {
      findings.add(finding_at(file, room.description != none ? room.description : room.title,
                              Severity::error,
                              "the description has no line %H to end it: " + not_found));
    }
  }
  Layout layout;
  for (std::size_t i = file.script_line(first); i < end; i = file.script_line(i + 1)) {
    const std::string& line = file.lines[i].text;
    const Place place{&file, i};
    // Such a line is not shown, so it is skipped before the layout can count rows for it.
    if (line.rfind(description_end, 0) == 0 && line != description_end) {
      findings.add(finding_at(
          place, Severity::error,
          in_quotes(line) + " is not exactly %H: it is neither shown nor ends the description"));
      continue;
    }
    if (!is_directive(line)) {
      // The first two characters are tried in capitals to find a directive typed in small letters:
      // "%p cellar" gives %P, which is one, so the line is reported. A plain text line falls
      // through to the width check.
      const std::string start = upper_case(line.substr(0, 2));
      if (line.size() >= 2 && (is_directive(start) || start == description_end)) {
        findings.add(finding_at(place, Severity::error,
                                in_quotes(line.substr(0, 2)) +
                                    " is no directive: directives are written in capitals, so "
                                    "kovarn shows this line as text (write " +
                                    start + ")"));
      } else {
        check_text_width(file, i, line, 1, findings);
      }
      // Lines with a miswritten directive are counted as well, since the player sees them as text.
      layout.text(line, i);
      continue;
    }
    // The dereference is allowed because lines that are no directive have already gone on to the
    // next turn of the loop.
    const DirectiveForm& form = *directive_form(line);
    const std::string directive(form.code);
    const std::string argument = text_from_column(line, directive_argument_column);
    // The length is tested first, so that a bare two-character directive does not read past its
    // end. In "%Pcellar" the c is the third character and the argument read is "ellar".
    if (line.size() >= 3 && line[2] != ' ') {
      findings.add(finding_at(place, Severity::warning,
                              "the argument of " + directive +
                                  " starts in column 4; the third character " +
                                  in_quotes(line.substr(2, 1)) + " is not looked at (write " +
                                  directive + ", one blank, then the argument)"));
    }
    // Only directives that take an item are tested, so a room or picture argument starting with #
    // does not get this message.
    if (!argument.empty() && argument.front() == '#' && form.argument == Argument::item) {
      findings.add(finding_at(place, Severity::error, hash_item_message(argument)));
    }
    switch (form.directive) {
      case Directive::drop_if_held:
      case Directive::drop_unless_held:
        if (argument.empty()) {
          findings.add(finding_at(place, Severity::warning, directive + " names no item"));
        }
        break;
      case Directive::timer:
        check_description_timer(place, findings);
        break;
      case Directive::go_on:
        layout.leave();
        check_room_reference(game, facts, place, argument, directive, findings);
        break;
      case Directive::pause:
        // The rows before a pause have been read, so the count starts again from zero for the
        // lines that follow.
        layout.pause();
        break;
      case Directive::draw:
        check_picture_reference(game, facts, place, argument, directive, findings);
        break;
      default:
        break;
    }
  }
  // This has to wait until the loop is done, because a later line can still raise the row count
  // that the message gives.
  layout.report(file, findings);
  if (room.exact_end && end > first) {
    const std::size_t before = last_script_line_before(file, end);
    if (before != none && before >= first && drops_next(file.lines[before].text)) {
      findings.add(finding_at(file, end, Severity::warning,
                              "this " + std::string(description_end) + " stands right after " +
                                  file.lines[before].text.substr(0, 2) +
                                  ": when it is the line skipped, the description runs on past "
                                  "it"));
    }
  }
}

// Goes through the whole file, description included, so a misspelt section line is found wherever
// it stands.
void check_sections(const Room& room, FindingList& findings) {
  const SourceFile& file = room.source;
  int timer_lines = 0;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const SourceLine& line = file.lines[i];
    if (line.comment()) continue;
    for (std::string_view section : {action_section, timer_section}) {
      if (near_miss(line.text, section)) {
        findings.add(finding_at(file, i, Severity::error,
                                in_quotes(line.text) + " is not the section line " +
                                    std::string(section) +
                                    ", which must be exact (capitals, no blanks)"));
      }
    }
    // The counter only moves on exact timer lines, and the test for 2 gives a single finding at
    // the second one; a third adds nothing.
    if (line.text == timer_section && ++timer_lines == 2) {
      findings.add(finding_at(file, i, Severity::warning,
                              "a second [TIMER] line: after a timer block has run, the tick "
                              "searches for it again from here and, not finding it, fires no "
                              "more timers on that step"));
    }
  }
  // A room that sends the player on as it is entered takes no commands, so it may do without the
  // section.
  if (room.action == none && !leaves_on_entry(room)) {
    findings.add(finding_at(
        file, room.description_end != none ? room.description_end : room.title, Severity::warning,
        "the room has no [ACTION] line: no command works in it, not even those of act.vor"));
  }
}

// The tests follow the order of the file, and each return guards the next step: the marker index
// is used only after it is known to exist, and the title index likewise. A room failing at the
// marker therefore gets no findings about its title, description or sections.
void check_room(const GameModel& game, const GameFacts& facts, const Room& room,
                FindingList& findings) {
  const SourceFile& file = room.source;
  if (!read_as_lines(file)) return;
  // starting_room() may be empty; the comparison is then false and the room is treated like the
  // others.
  const bool starting = game.starting_room() == room.name;
  const std::string not_found = "kovarn ends with \"Room " + room.name + " not found.\"";
  if (room.marker == none) {
    findings.add(finding_at(file, 0, Severity::error,
                            "the room file has no lines but comments: " + not_found));
    return;
  }
  if (!room.recognized) {
    const bool after_mark = file.lines[room.marker].text.rfind(byte_order_mark, 0) == 0;
    findings.add_cause(
        unrecognized_room(room.name),
        finding_at(file, room.marker, Severity::error,
                   std::string(near_miss(file.lines[room.marker].text, room_marker)
                                   ? "the room marker must be exactly [KOVARN ROOM], in "
                                     "capitals and without blanks around it"
                                   : "the first line that is not a comment must be the room "
                                     "marker [KOVARN ROOM]") +
                       ": " +
                       (starting ? "kovarn answers \"Game not recognized.\""
                                 : not_found + " when the player comes here")),
        after_mark);
    return;
  }
  if (room.title == none) {
    findings.add(finding_at(file, room.marker, Severity::error,
                            "the room has no title line after its marker: " + not_found));
    return;
  }
  // From here on room.title is a valid line index, which all three checks use, check_sections as
  // its fallback when no description end is known.
  check_title(room, facts, findings);
  check_description(game, facts, room, not_found, findings);
  check_sections(room, findings);
}

}  // namespace

// Rooms that cannot be reached from the start are checked too; whether a way leads to them plays
// no part here.
void check_rooms(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  for (const auto& [name, room] : game.rooms) check_room(game, facts, room, findings);
}

}  // namespace kovarn::author
