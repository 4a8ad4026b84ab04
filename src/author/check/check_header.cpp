// The game header int.vor: its marker, its five lines, the starting room and the maximum score.
#include "author/check/checks.h"
#include "author/model/characters.h"

namespace kovarn::author {

namespace {

// At most one finding comes out: an unreadable value first, then, for a line not written as a
// plain number, an error if it reads as 0 and a warning if it reads as anything else.
void check_max_score(const GameModel& game, const Place& place, FindingList& findings) {
  const std::string& line = place.text();
  const std::optional<std::int16_t> value = max_score_of(line);
  if (!value) {
    findings.add(finding_at(place, Severity::error,
                            "the maximum score " + in_quotes(line) +
                                " lies outside -32768 to 32767: kovarn ends with \"Game " +
                                game.name + " not found.\""));
    return;
  }
  // A plainly written number passes silently, so the branches below only see lines whose text and
  // value disagree in form.
  if (plain_number(line, false)) return;
  if (*value == 0) {
    findings.add(finding_at(place, Severity::error,
                            "the maximum score " + in_quotes(line) +
                                " is not a number: kovarn reads it as 0, and the status line "
                                "shows 0/0"));
  } else {
    findings.add(finding_at(place, Severity::warning,
                            "the maximum score " + in_quotes(line) + " is read as " +
                                number(*value) + "; write it as plain digits"));
  }
}

}  // namespace

// The early returns protect the indexing that follows: no header, no readable lines and no lines
// but comments each end the check, while a wrong marker or a short header does not.
void check_header(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  const std::string& name = game.name;
  if (!game.header) {
    findings.add(
        file_finding(game.shown_path("int.vor"), Severity::error,
                     "no game header int.vor: kovarn answers \"Game " + name + " not found.\""));
    return;
  }
  const SourceFile& header = *game.header;
  if (!read_as_lines(header)) return;
  // These are positions in header.lines, not texts, so reading the marker takes two steps:
  // lines[0] gives the position and header.lines the text.
  const std::vector<std::size_t>& lines = game.header_lines;
  if (lines.empty()) {
    findings.add(finding_at(
        header, 0, Severity::error,
        "the header has no lines but comments: kovarn answers \"Game " + name + " not found.\""));
    return;
  }
  const std::string& marker = header.lines[lines[0]].text;
  if (marker != game_marker) {
    // After a byte-order mark this follows from it; otherwise it is the cause of what follows.
    const bool after_mark = marker.rfind(byte_order_mark, 0) == 0;
    // The check goes on after a wrong marker, so mistakes in the other header lines are still
    // found in the same run.
    findings.add_cause(
        header.shown,
        finding_at(header, lines[0], Severity::error,
                   std::string(near_miss(marker, game_marker)
                                   ? "the marker must be exactly [KOVARN], in capitals and "
                                     "without blanks"
                                   : "the first line that is not a comment must be the marker "
                                     "[KOVARN]") +
                       ": kovarn answers \"Game not recognized.\""),
        after_mark);
  }
  // The finding stands at the last line there is; lines.back() is valid because an empty list has
  // returned above.
  if (lines.size() < static_cast<std::size_t>(header_lines)) {
    findings.add(finding_at(
        header, lines.back(), Severity::error,
        "the header has " + std::to_string(lines.size()) +
            " of its five lines (the marker, the title, the starting room, the prompt prefix "
            "and the maximum score): kovarn ends with \"Game " +
            name + " not found.\""));
  }
  // Each line is checked as soon as it exists. A header of three lines is reported as short and
  // still has its starting room checked, while the maximum score at index 4 is left alone.
  if (lines.size() >= 3) {
    check_room_reference(game, facts, {&header, lines[2]}, header.lines[lines[2]].text,
                         "the starting room", findings, true);
  }
  if (lines.size() >= 5) check_max_score(game, {&header, lines[4]}, findings);
  // A header short of five lines gets none here, as lines[4] would not exist. The test against the
  // number of lines then covers a header that ends with its fifth line.
  const std::size_t after = lines.size() == 5 ? header.script_line(lines[4] + 1) : none;
  if (after != none && after < header.lines.size()) {
    findings.add(finding_at(header, after, Severity::note,
                            "nothing after the fifth line of the header is read"));
  }
}

}  // namespace kovarn::author
