// The checks of a game folder, each finding saying what kovarn will do with the line.
#include "author/check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include "author/check_folder.h"
#include "drawing/drawing.h"
#include "interpreter/game_files.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

// The quotes make blanks at either end of a name visible in a finding, where " hall" and "hall"
// would otherwise look alike.
std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Only the blank and the tab count; any other control character stays part of the text and so
// makes a comparison fail.
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Narrows a view from both ends and copies once at the end. A text of nothing but blanks gives an
// empty string, which callers use to recognize a blank line.
std::string trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A line that differs from a fixed line only by blanks around it or by letter case.
bool near_miss(std::string_view text, std::string_view fixed) {
  // Only text is folded, so fixed must itself be in capitals and without outer blanks. " %h"
  // against "%H" is trimmed to "%h", raised to "%H" and matches. An exact match gives false, so
  // true means that the line needs a finding.
  return text != fixed && upper_case(trimmed(text)) == fixed;
}

// An empty text is refused, because all_of alone is true for it and a missing field would then
// pass as a number.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Blanks, an optional sign and digits, with at most one decimal point among them.
bool plain_number(std::string_view text, bool fraction) {
  // The string t owns the characters that v looks at, so it has to stay alive until the end of the
  // function.
  std::string t = trimmed(text);
  std::string_view v = t;
  // One sign at most is taken off. In "--5" the second sign stays in v, and all_digits refuses it.
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  const std::size_t point = v.find('.');
  if (point == std::string_view::npos) return all_digits(v);
  // Without fraction, any decimal point makes the text no plain number, even in "5.".
  if (!fraction) return false;
  const std::string_view whole = v.substr(0, point), part = v.substr(point + 1);
  // "5." and ".5" pass with one side empty, while "." alone fails. The split is at the first
  // point, so in "1.2.3" the part is "2.3", which all_digits refuses because of its second point.
  return (whole.empty() || all_digits(whole)) && (part.empty() || all_digits(part)) &&
         !(whole.empty() && part.empty());
}

// Edit distance with transpositions, enough to tell a misspelled keyword.
std::size_t distance(std::string_view a, std::string_view b) {
  // d[i][j] is the least number of edits that turns the first i characters of a into the first j
  // of b. The extra row and column stand for the empty prefix, which costs one insertion or
  // deletion per character.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbouring characters that changed places count as one edit instead of two. For
      // "EDN" against "END" the plain steps give 2, but here d[3][3] becomes d[1][1] + 1 = 1. The
      // tests on i and j keep the indexes i - 2 and j - 2 from going below 0.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The keyword a first word is one slip away from, if any.
std::string_view misspelled_keyword(std::string_view line) {
  // Without a blank in the line, find gives npos and substr takes the whole line as the word.
  const std::string word = upper_case(line.substr(0, line.find(' ')));
  // Very short words are left alone, because one edit is a large part of them: "ED" would already
  // count as a misspelled END.
  if (word.size() < 3) return {};
  for (std::string_view keyword : {std::string_view("END")}) {
    if (distance(word, keyword) == 1) return keyword;
  }
  for (const StatementForm& form : statement_forms) {
    if (distance(word, form.keyword) == 1) return form.keyword;
  }
  return {};
}

// What a colour value draws as: -1 the foreground (15), otherwise its low eight bits, 16 to
// 255 as 15.
std::int64_t drawn_colour(std::int64_t colour) {
  if (colour == -1) return 15;
  // For example 260 keeps the low byte 4 and draws as 4, -250 keeps 6, and 300 keeps 44, which the
  // next line caps at 15.
  const std::int64_t low = colour & 0xFF;
  return low > 15 ? 15 : low;
}

// number_text can put a blank before the number; it is dropped so that the value can stand in the
// middle of a sentence or right after a bracket.
std::string number(double value) {
  std::string text = number_text(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Points at a line of the game model without owning it, so a Place must not outlive the model. The
// index counts entries of file->lines from 0 and is not the line number that a finding shows; add
// turns one into the other.
struct Place {
  const SourceFile* file = nullptr;
  std::size_t index = 0;
};

// Recorded for each %T or TIMER whose count and label could be read, and looked at only in
// check_timers, when all rooms have been walked. The label is kept without the "&" that begins the
// line of its block and is not empty, which check_timers relies on when it reads the first
// character.
struct TimerSet {
  Place place;
  const Room* room = nullptr;           // where it was set; nullptr for act.vor
  std::vector<std::string> also_rooms;  // rooms a "%P" of the same description goes on to
  std::string label;
};

// Works in two stages over one game model. The walk over act.vor and the rooms reports mistakes
// that show within a line or block, and on the way notes which items are tested and given, which
// timers are set, which pictures are shown and which rooms lead where. The checks of the game as a
// whole then compare those notes. The model is held by reference, and the notes point into it, so
// it must outlive the Checker.
class Checker {
 public:
  explicit Checker(const GameModel& game) : game_(game) {}

  // The order matters. check_pictures, check_items, check_timers and check_reachable read what
  // check_actions and check_room have noted, and check_score needs the maximum that check_header
  // stores. Run earlier, they would report pictures as unused or rooms as unreachable only because
  // nothing had been noted yet.
  std::vector<Finding> run() {
    check_header();
    if (game_.actions) {
      check_actions();
    } else {
      add_file(game_.shown_path("act.vor"), Severity::warning,
               "no action file act.vor: every command that a room does not answer gets \"I don`t "
               "know what ... means.\"");
    }
    for (const auto& [name, room] : game_.rooms) check_room(room);
    check_pictures();
    check_items();
    check_timers();
    check_reachable();
    check_score();
    if (!game_.saves) {
      add_file(game_.shown_path("saves"), Severity::warning,
               "no saves folder: SAVE writes nothing and says nothing, and LOAD finds no "
               "savegame (ship the folder with a file such as .keep in it)");
    }
    sort_findings(findings_);
    // Returning a member would copy it, so the list is moved out. That empties the Checker of its
    // result, and run is meant to be called once for each object.
    return std::move(findings_);
  }

 private:
  // Turns an index into the line number to show. An index at or past the end gives the number of
  // the last line, so a caller may pass lines.size() or none: in a file of 12 lines, index 12
  // still points at the last one. A file without lines gives 0.
  void add(const SourceFile& file, std::size_t index, Severity severity, std::string message) {
    const int line = index < file.lines.size() ? file.lines[index].number
                     : file.lines.empty()      ? 0
                                               : file.lines.back().number;
    findings_.push_back({file.shown, line, severity, std::move(message)});
  }
  void add(const Place& place, Severity severity, std::string message) {
    add(*place.file, place.index, severity, std::move(message));
  }
  void add_file(std::string file, Severity severity, std::string message) {
    findings_.push_back({std::move(file), 0, severity, std::move(message)});
  }
  // Unlike add, this has no guard for an index past the end, so the Place must name an existing
  // line. The reference is into the model and needs no copy.
  const std::string& text(const Place& place) const { return place.file->lines[place.index].text; }

  // Line ends and Ctrl-Z; false when the file cannot be read as lines at all.
  bool check_line_ends(const SourceFile& file, std::string_view what) {
    // Asked before the mixed case below, and false tells the caller to stop: with the whole file
    // joined into one line, each further finding would only be a consequence of this one.
    if (file.lf_only()) {
      add(file, 0, Severity::error,
          "LF-only line ends: kovarn ends lines at CR, so it reads this whole file as one line" +
              std::string(what) + "; save it with CR LF line ends (check --fix does)");
      return false;
    }
    // Only some lines are affected here, so one finding at the first of them carries the count and
    // the other checks still run. It is pushed directly because first_lf_line is already a line
    // number and add would take it for an index.
    if (file.lf_ends > 0) {
      findings_.push_back(
          {file.shown, file.first_lf_line, Severity::error,
           "this line ends with a LF alone: kovarn joins it to the next line (a LF alone "
           "ends " +
               std::to_string(file.lf_ends) +
               " lines of the file); use CR LF line ends (check --fix does)"});
    }
    if (file.text_after_ctrl_z) {
      findings_.push_back({file.shown, file.ctrl_z_line, Severity::error,
                           "a Ctrl-Z (byte 26) ends the file here for kovarn: nothing after it "
                           "is ever read"});
    }
    return true;
  }

  // ---- references

  void check_room_reference(const Place& place, const std::string& name, std::string_view what,
                            bool starting = false) {
    // An empty name is settled first; otherwise the search below would look for a file named only
    // ".rm" and give a misleading message.
    if (name.empty()) {
      add(place, Severity::error, std::string(what) + " names no room");
      return;
    }
    auto found = game_.rooms.find(name);
    if (found != game_.rooms.end()) {
      const Room& room = found->second;
      // The room exists, so the one thing left to report is a file that was read and has the wrong
      // first line. A file that could not be read gets no finding from this method.
      if (room.readable && !room.recognized) {
        add(place, Severity::error,
            "rooms/" + name + ".rm is not a room file (its first line is not " +
                std::string(room_marker) + "): " +
                (starting ? "kovarn answers \"Game not recognized.\""
                          : "kovarn ends with \"Room " + name + " not found.\""));
      }
      return;
    }
    std::string hint;
    // The hints go from the likeliest slip to the rarest: blanks around the name, then letter
    // case, then whatever refused_reference_hint can tell. For " cellar" with a file cellar.rm the
    // first one applies and the others are not tried.
    if (game_.rooms.count(trimmed(name)) != 0) {
      hint = " (the name has blanks around it; rooms/" + trimmed(name) + ".rm exists)";
    } else {
      for (const auto& [other, room] : game_.rooms) {
        if (upper_case(other) == upper_case(name)) {
          hint = " (rooms/" + other + ".rm differs in letter case; names are used exactly)";
        }
      }
    }
    if (hint.empty()) hint = refused_reference_hint(game_, "rooms", name, ".rm");
    // The two openings are built so that both run on into "has no file"; a change to either must
    // keep that sentence whole.
    const std::string room =
        starting ? "the starting room " + in_quotes(name)
                 : std::string(what) + " leads to the room " + in_quotes(name) + ", which";
    add(place, Severity::error,
        room + " has no file rooms/" + name + ".rm" + hint + ": kovarn ends with \"Room " + name +
            " not found.\"");
  }

  void check_picture_reference(const Place& place, const std::string& name, std::string_view what) {
    // Noted before the test for the file, and for every reference that gets here, because
    // check_pictures takes a name absent from this set as a picture that nothing shows.
    used_pictures_.insert(name);
    if (game_.pictures.count(name) != 0) return;
    std::string hint;
    // Same order of hints as for rooms: blanks around the name, a difference in letter case, and
    // only if both fail refused_reference_hint.
    if (game_.pictures.count(trimmed(name)) != 0) {
      hint = " (the name has blanks around it; gfx/" + trimmed(name) + ".gfx exists)";
    } else {
      for (const auto& [other, file] : game_.pictures) {
        if (upper_case(other) == upper_case(name)) {
          hint = " (gfx/" + other + ".gfx differs in letter case; names are used exactly)";
        }
      }
    }
    if (hint.empty()) hint = refused_reference_hint(game_, "gfx", name, ".gfx");
    add(place, Severity::error,
        std::string(what) + " shows the picture " + in_quotes(name) + ", which has no file gfx/" +
            name + ".gfx" + hint + ": kovarn ends with \"Graphic ./" + game_.name + "/gfx/" + name +
            " not found.\"");
  }

  // ---- the header

  void check_header() {
    const std::string name = game_.name;
    if (!game_.header) {
      add_file(game_.shown_path("int.vor"), Severity::error,
               "no game header int.vor: kovarn answers \"Game " + name + " not found.\"");
      return;
    }
    const SourceFile& header = *game_.header;
    if (!check_line_ends(header, " (a header after a comment line gives \"Game " + name +
                                     " not found.\", any other \"Game not recognized.\")")) {
      return;
    }
    // Holds the indexes of the header lines that count, comments left out: 0 is the marker, 1 the
    // title, 2 the starting room, 3 the prompt prefix and 4 the maximum score. Each use below is
    // guarded by the number of entries.
    const std::vector<std::size_t>& lines = game_.header_lines;
    if (lines.empty()) {
      add(header, 0, Severity::error,
          "the header has no lines but comments: kovarn answers \"Game " + name + " not found.\"");
      return;
    }
    const std::string& marker = header.lines[lines[0]].text;
    // A wrong marker does not end the check, so one run also reports a short header, a bad
    // starting room or a bad maximum score.
    if (marker != game_marker) {
      add(header, lines[0], Severity::error,
          std::string(near_miss(marker, game_marker)
                          ? "the marker must be exactly [KOVARN], in capitals and without blanks"
                          : "the first line that is not a comment must be the marker [KOVARN]") +
              ": kovarn answers \"Game not recognized.\"");
    }
    if (lines.size() < static_cast<std::size_t>(header_lines)) {
      add(header, lines.back(), Severity::error,
          "the header has " + std::to_string(lines.size()) +
              " of its five lines (the marker, the title, the starting room, the prompt prefix "
              "and the maximum score): kovarn ends with \"Game " +
              name + " not found.\"");
    }
    // Tested apart from the count of five above, so a header of three or four lines still has its
    // starting room checked.
    if (lines.size() >= 3) {
      check_room_reference({&header, lines[2]}, header.lines[lines[2]].text, "the starting room",
                           true);
    }
    if (lines.size() >= 5) check_max_score({&header, lines[4]});
    // lines[4] may be read only when the header is complete. The search starts on the line after
    // the maximum score, and the next condition keeps a result without a line from being reported.
    const std::size_t after = lines.size() == 5 ? header.script_line(lines[4] + 1) : none;
    if (after != none && after < header.lines.size()) {
      add(header, after, Severity::note, "nothing after the fifth line of the header is read");
    }
  }

  // Separates three cases: out of range, where no value is kept and check_score later does
  // nothing; in range and written plainly, which is silent; and in range but written oddly, which
  // is an error if it reads as 0 and a warning otherwise.
  void check_max_score(const Place& place) {
    const std::string& line = text(place);
    const std::optional<std::int16_t> value = max_score_of(line);
    if (!value) {
      add(place, Severity::error,
          "the maximum score " + in_quotes(line) +
              " lies outside -32768 to 32767: kovarn ends with "
              "\"Game " +
              game_.name + " not found.\"");
      return;
    }
    // Stored before the spelling is judged, because the game runs with this value however it is
    // written, and check_score must compare against what is really used.
    max_score_ = *value;
    if (plain_number(line, false)) return;
    if (*value == 0) {
      add(place, Severity::error,
          "the maximum score " + in_quotes(line) +
              " is not a number: kovarn reads it as 0, and the "
              "status line shows 0/0");
    } else {
      add(place, Severity::warning,
          "the maximum score " + in_quotes(line) + " is read as " + number(*value) +
              "; write it as plain digits");
    }
  }

  // ---- rooms

  bool is_starting(const Room& room) const { return game_.starting_room() == room.name; }

  // Goes from the outer structure inward and returns at the first part that is absent, since the
  // later checks use room.marker and room.title as indexes into the file.
  void check_room(const Room& room) {
    const SourceFile& file = room.source;
    if (!check_line_ends(file, " (kovarn ends with \"Room " + room.name + " not found.\")")) {
      return;
    }
    const std::string not_found = "kovarn ends with \"Room " + room.name + " not found.\"";
    if (room.marker == none) {
      add(file, 0, Severity::error, "the room file has no lines but comments: " + not_found);
      return;
    }
    if (!room.recognized) {
      add(file, room.marker, Severity::error,
          std::string(near_miss(file.lines[room.marker].text, room_marker)
                          ? "the room marker must be exactly [KOVARN ROOM], in capitals and "
                            "without blanks around it"
                          : "the first line that is not a comment must be the room marker "
                            "[KOVARN ROOM]") +
              ": " +
              (is_starting(room) ? "kovarn answers \"Game not recognized.\""
                                 : not_found + " when the player comes here"));
      return;
    }
    if (room.title == none) {
      add(file, room.marker, Severity::error,
          "the room has no title line after its marker: " + not_found);
      return;
    }
    // The description comes first for two reasons: check_sections reads leaves_on_entry_, which
    // the walk over the description sets, and also_rooms has to be filled before check_blocks adds
    // the room's TIMER statements to timers_set_.
    check_description(room, not_found);
    check_sections(room);
    check_blocks(file, room.blocks, &room);
    // The search for stray statements starts after the end of the description, so shown text that
    // happens to begin with a keyword is not reported. With no end found, it starts past the last
    // line and does nothing.
    check_outside_blocks(
        file, room.blocks,
        room.description_end != none ? room.description_end + 1 : file.lines.size());
  }

  void check_description(const Room& room, const std::string& not_found) {
    const SourceFile& file = room.source;
    if (room.description == none) {
      // Begins at the title and moves to a line such as "&desc" if there is one. The finding then
      // points at the misspelled line, and the message below tells the two cases apart by whether
      // the position still equals the title.
      std::size_t at = room.title;
      for (std::size_t i = room.title + 1; i < file.lines.size(); ++i) {
        if (near_miss(file.lines[i].text, description_start)) at = i;
      }
      // A room without &DESC is accepted if the last line of its file is exactly %H; the walk then
      // starts right after the title. Reading back() is possible because the caller has made sure
      // that a title line exists.
      const bool empty_description = file.lines.back().text == description_end;
      if (!empty_description) {
        add(file, at, Severity::error,
            std::string(at != room.title ? "this is not the line &DESC, which must be exact: "
                                         : "") +
                "the room has no line &DESC to start its description: " + not_found);
        return;
      }
    }
    // The walk covers the lines from first up to, but not including, end. Without an end line it
    // runs to the end of the file, so directives there are still checked and noted.
    const std::size_t first = room.description != none ? room.description + 1 : room.title + 1;
    const std::size_t end = room.description_end != none ? room.description_end : file.lines.size();
    if (!room.exact_end) {
      // Without an exact %H there are two cases: a line that was meant as the end, which the
      // finding quotes, or no such line, where it points at the start of the description instead.
      if (room.description_end != none) {
        add(file, room.description_end, Severity::error,
            in_quotes(file.lines[room.description_end].text) +
                " is not exactly %H, so it does not end the description: the room shows the "
                "lines after it (its actions) as text and " +
                not_found + " (check --fix mends it)");
      } else {
        add(file, room.description != none ? room.description : room.title, Severity::error,
            "the description has no line %H to end it: " + not_found);
      }
    }
    bool condition_before = false;  // the line before was "%I" or "%N"
    leaves_on_entry_ = false;
    std::vector<std::string> moves;
    for (std::size_t i = file.script_line(first); i < end; i = file.script_line(i + 1)) {
      const std::string& line = file.lines[i].text;
      const Place place{&file, i};
      const bool conditional = condition_before;
      condition_before = false;
      if (line.rfind(description_end, 0) == 0 && line != description_end) {
        add(place, Severity::error,
            in_quotes(line) + " is not exactly %H: it is neither shown nor ends the description");
        continue;
      }
      // Other lines are text for the player and carry nothing to check.
      if (!is_directive(line)) continue;
      const std::string directive = line.substr(0, 2);
      const std::string argument = text_from_column(line, directive_argument_column);
      // Columns count from 1 and line[2] is column 3. In "%P-hall" the argument from column 4 is
      // still "hall", so this is only a warning and the reference is checked as usual.
      if (line.size() >= 3 && line[2] != ' ') {
        add(place, Severity::warning,
            "the argument of " + directive + " starts in column 4; the third character " +
                in_quotes(line.substr(2, 1)) + " is not looked at (write " + directive +
                ", one blank, then the argument)");
      }
      if (directive == "%I" || directive == "%N") {
        condition_before = true;
        if (argument.empty()) {
          add(place, Severity::warning, directive + " names no item");
        } else {
          tested_[argument].push_back(place);
        }
      } else if (directive == "%G") {
        // Items are noted with the place that gives them, so that check_items can name that place
        // when a test spells the item differently.
        if (!argument.empty()) given_[argument].push_back(place);
      } else if (directive == "%T") {
        check_description_timer(room, place);
      } else if (directive == "%P") {
        check_room_reference(place, argument, "%P");
        // Noted even if the room does not exist; check_reachable ignores targets without a file.
        moves_[room.name].insert(argument);
        moves.push_back(argument);
        if (!conditional) leaves_on_entry_ = true;
      } else if (directive == "%D") {
        check_picture_reference(place, argument, "%D");
      }
    }
    // Timers set before a "%P" go on to the room it leads to.
    for (TimerSet& set : timers_set_) {
      // Only this room's %T timers can match now, as its blocks have not been checked yet. A timer
      // from %T is therefore accepted by check_timers if its block stands in this room or in one
      // that a %P of the description names, conditional or not.
      if (set.room == &room && set.place.file == &file) set.also_rooms = moves;
    }
    if (room.exact_end && end > first) {
      const std::size_t before = last_script_line_before(file, end);
      if (before != none && before >= first &&
          (file.lines[before].text.rfind("%I", 0) == 0 ||
           file.lines[before].text.rfind("%N", 0) == 0)) {
        add(file, end, Severity::warning,
            "this %H stands right after " + file.lines[before].text.substr(0, 2) +
                ": when it is the line skipped, the description runs on past it");
      }
    }
  }

  static std::size_t last_script_line_before(const SourceFile& file, std::size_t index) {
    // The loop tests i before lowering it, so the body sees index - 1 down to 0 and the unsigned
    // counter does not wrap inside it. An index of 0 gives none.
    for (std::size_t i = index; i-- > 0;) {
      if (!file.lines[i].comment()) return i;
    }
    return none;
  }

  void check_description_timer(const Room& room, const Place& place) {
    const std::string& line = text(place);
    const std::string count = text_at(line, directive_count_column, count_width);
    const std::string label = text_from_column(line, directive_label_column);
    // The columns are fixed. "%T 05 BELL" gives the count "05" and the label "BELL". "%T 5 BELL"
    // gives "5 ", which is not two digits, and from column 7 the label "ELL"; the message shows
    // both so that the author sees what was really read.
    if (count.size() != count_width || !all_digits(count)) {
      add(place, Severity::error,
          "the count of %T is the two characters in columns 4 and 5: here it reads as " +
              number(number_from_text(count)) + " and the label from column 7 is " +
              in_quotes(label) + " (write the count with two digits, such as 05)");
      return;
    }
    // Column 6 lies between the count and the label. In "%T 05BELL" it holds the B and the label
    // would be read as "ELL".
    if (line.size() >= 6 && line[5] != ' ') {
      add(place, Severity::error,
          "the label of %T starts in column 7: write %T, a blank, the two-digit count, a blank, "
          "then the label (here it is " +
              in_quotes(label) + ")");
      return;
    }
    if (label.empty()) {
      add(place, Severity::error, "%T names no timer label (from column 7)");
      return;
    }
    // Only a warning, and the timer is still noted below, so that a missing block for it is found
    // as well.
    if (count == "00") {
      add(place, Severity::warning, "a timer count of 00 never fires: this step's tick has run");
    }
    // The list of further rooms stays empty here, because a %P may follow later in the
    // description; check_description fills it when its walk is done.
    timers_set_.push_back({place, &room, {}, label});
  }

  void check_sections(const Room& room) {
    const SourceFile& file = room.source;
    int timer_lines = 0;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
      const SourceLine& line = file.lines[i];
      if (line.comment()) continue;
      for (std::string_view section : {action_section, timer_section}) {
        if (near_miss(line.text, section)) {
          add(file, i, Severity::error,
              in_quotes(line.text) + " is not the section line " + std::string(section) +
                  ", which must be exact (capitals, no blanks)");
        }
      }
      // The counter goes up only on exact [TIMER] lines, since && evaluates it last. Comparing
      // with 2 gives one finding, at the second line, however many follow.
      if (line.text == timer_section && ++timer_lines == 2) {
        add(file, i, Severity::warning,
            "a second [TIMER] line: after a timer block has run, the tick searches for it again "
            "from here and, not finding it, fires no more timers on that step");
      }
    }
    // The warning is left out for a room that sends the player on by itself: no command is typed
    // there, so it needs no [ACTION] line.
    if (room.action == none && !leaves_on_entry_) {
      add(file, room.description_end != none ? room.description_end : room.title, Severity::warning,
          "the room has no [ACTION] line: no command works in it, not even those of act.vor");
    }
  }

  // ---- act.vor

  void check_actions() {
    const ActionFile& actions = *game_.actions;
    if (!check_line_ends(actions.source, " (no command of act.vor is ever found)")) return;
    for (std::size_t i = 0; i < actions.source.lines.size(); ++i) {
      const SourceLine& line = actions.source.lines[i];
      if (!line.comment() && near_miss(line.text, timer_section)) {
        add(actions.source, i, Severity::error,
            in_quotes(line.text) + " is not the section line [TIMER], which must be exact");
      }
    }
    // The null pointer stands for act.vor in all the block checks, and they choose their messages
    // and rules by it.
    check_blocks(actions.source, actions.blocks, nullptr);
    // act.vor has no description to pass over, so the search for stray statements starts at its
    // first line.
    check_outside_blocks(actions.source, actions.blocks, 0);
  }

  // ---- blocks

  void check_blocks(const SourceFile& file, const std::vector<Block>& blocks, const Room* room) {
    for (const Block& block : blocks) {
      const Place place{&file, block.label};
      const std::string& label = text(place);
      check_findable(file, block, room);
      // Several blocks may share a label, and the search stops at the first. Blocks that cannot be
      // found at all are left out, because check_findable has given them a reason of their own.
      // The inner loop only looks up the line of the block that wins.
      if (block.findable && !block.first) {
        for (const Block& other : blocks) {
          if (other.findable && other.first && text({&file, other.label}) == label) {
            add(place, Severity::warning,
                "never runs: the block " + label + " on line " +
                    std::to_string(file.lines[other.label].number) + " comes first");
            break;
          }
        }
      }
      // Command labels are checked without their "@", so that the rest can be compared with what a
      // player types.
      if (label.front() == '@') check_command_label(place, label.substr(1));
      // Only a room's label can be answered by act.vor in its place, so act.vor's own labels are
      // not compared with themselves.
      if (label.front() == '@' && room != nullptr && block.findable) {
        check_label_spelling(place, label, blocks);
      }
      check_body(file, block, room);
    }
  }

  // The model has already decided whether the block can be found; this only works out the reason
  // to tell. The answer depends on the kind of label, on whether the block stands in a room or in
  // act.vor, and on whether the section line is missing or comes too late.
  void check_findable(const SourceFile& file, const Block& block, const Room* room) {
    if (block.findable) return;
    const std::string& label = file.lines[block.label].text;
    // The size is tested first because a label can be a single character. "&$BELL" is global,
    // "&BELL" belongs to a room.
    const bool global = label.size() > 1 && label[1] == '$';
    std::string why;
    if (room != nullptr) {
      if (label.front() == '@') {
        why = room->action == none ? "the room has no [ACTION] line, so its command blocks are "
                                     "never found"
                                   : "a command block before the room's [ACTION] line is never "
                                     "found";
      } else if (global) {
        why =
            "a global timer block (\"&$\") is searched only after act.vor's [TIMER] line, "
            "never in a room file";
      } else {
        why = room->timer == none ? "the room has no [TIMER] line, so its timer blocks are never "
                                    "found"
                                  : "a timer block before the room's [TIMER] line is never found";
      }
    } else if (!global) {
      why =
          "a room timer block (a label without \"$\") is searched only in the current room's "
          "file, never in act.vor";
    } else {
      why = game_.actions->timer == none ? "act.vor has no [TIMER] line, so its timer blocks are "
                                           "never found"
                                         : "a timer block before act.vor's [TIMER] line is never "
                                           "found";
    }
    add(file, block.label, Severity::error, why);
  }

  // A room's label one slip away from a label of act.vor: the command the author meant gets
  // act.vor's reply (a default such as "You cannot go that way."), which hides the typo.
  void check_label_spelling(const Place& place, const std::string& label,
                            const std::vector<Block>& room_blocks) {
    // The "@" counts too, so a command needs at least four characters. Among shorter ones, a
    // single edit often separates two real words, as with @SIT and @HIT.
    if (!game_.actions || label.size() < 5) return;
    const SourceFile& actions = game_.actions->source;
    auto room_has = [&](const std::string& other) {
      return std::any_of(room_blocks.begin(), room_blocks.end(), [&](const Block& block) {
        return place.file->lines[block.label].text == other;
      });
    };
    // The whole of act.vor is searched for the same label before any near one is considered. A
    // room that repeats a label of act.vor exactly is giving its own answer, even if another label
    // there is one edit away.
    for (const Block& block : game_.actions->blocks) {
      const std::string& other = actions.lines[block.label].text;
      if (other == label) return;
    }
    for (const Block& block : game_.actions->blocks) {
      const std::string& other = actions.lines[block.label].text;
      // "@NROTH" is one edit from "@NORTH", as two letters changed places. Nothing is said if the
      // room also has the other label, since both are then meant. Only the first match is
      // reported.
      if (other.front() == '@' && block.first && distance(other, label) == 1 && !room_has(other)) {
        add(place, Severity::warning,
            label + " is one letter away from act.vor's " + other +
                ": if it is meant to be that command, act.vor's block answers it instead");
        return;
      }
    }
  }

  // Reports at most one finding for a label. First come the labels that no typed command can
  // equal, which are errors; then those that a built-in command takes before any block is
  // searched, which are warnings.
  void check_command_label(const Place& place, const std::string& command) {
    auto never = [&](const std::string& why) {
      add(place, Severity::error, why + ", so the label @" + command + " never matches");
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
    if (!command.empty() && (command.front() == ' ' || command.back() == ' ')) {
      never("a typed command never begins or ends with a blank");
      return;
    }
    if (!command.empty() && command.front() == '"') {
      never("a double quote that begins a typed command is not part of it");
      return;
    }
    // These must match as a whole, while SAVE and LOAD below match by their first four letters:
    // LOOKOUT may be a block of its own, but LOADER may not.
    if (command.empty() || command == "LOOK" || command == "QUIT" || command == "INV") {
      add(place, Severity::warning,
          (command.empty() ? std::string("the empty command") : command) +
              " is a built-in command: this block never runs");
    } else if (command.rfind("SAVE", 0) == 0 || command.rfind("LOAD", 0) == 0) {
      add(place, Severity::warning,
          "a command that begins with " + command.substr(0, 4) +
              " is a savegame command: this block never runs");
    }
  }

  // Walks the lines by the role that the model gave them, because the same text can be a statement
  // or a message depending on what stands before it.
  void check_body(const SourceFile& file, const Block& block, const Room* room) {
    bool near_end = false;
    std::size_t left = none;  // the unconditional GOTO, LOSE or WIN that leaves the block
    bool reported_dead = false;
    for (const BodyLine& line : block.body) {
      const Place place{&file, line.index};
      const std::string& statement_text = text(place);
      switch (line.role) {
        case BodyLine::Role::statement:
          // Remembers a misspelled END, which check_statement reports at its own line. Without the
          // flag, the block would get a second finding below for having no END.
          if (near_miss(statement_text, end_line)) near_end = true;
          // Reads left before this line can set it, so the leaving statement does not count as
          // dead itself. One finding is enough for the block, and empty lines do not set it off.
          if (left != none && !reported_dead && !statement_text.empty()) {
            add(place, Severity::warning,
                "never runs: the line " + std::to_string(file.lines[left].number) +
                    " leaves the block before it");
            reported_dead = true;
          }
          check_statement(place, room);
          // A guarded statement may be skipped, so a GOTO right after CHKITEM does not make the
          // lines below it dead.
          if (!line.guarded && !line.after_early_end &&
              (line.statement == Statement::go_to || line.statement == Statement::lose ||
               line.statement == Statement::win)) {
            left = line.index;
          }
          break;
        case BodyLine::Role::second_message:
          // The second message is normally only text. It matters here when it begins with a
          // keyword, and form can then be used without a test for null, since a line classed as a
          // statement has a form.
          if (line.statement != Statement::none) {
            const StatementForm* form = statement_form(statement_text);
            add(place, Severity::error,
                "the second message of ITEM begins like the statement " +
                    std::string(form->keyword) +
                    ": when the item is given now, this line is run as that statement");
          }
          break;
        case BodyLine::Role::skipped_comment:
          add(place, Severity::error,
              "a comment line right after CHKITEM is the line it skips, so the statement after "
              "it always runs");
          break;
        case BodyLine::Role::first_message:
        case BodyLine::Role::conditional_end:
          break;
      }
    }
    // An ITEM with too few lines after it is listed by the model and not found in the walk above,
    // so it is reported separately.
    for (std::size_t item : block.short_items) {
      add(file, item, Severity::error,
          "ITEM needs two message lines after it (given now, held already), but the block's END "
          "or the next block follows");
    }
    if (!block.ended && !near_end) {
      // block.stop is either the index of the next block's label or the number of lines. The
      // comparison decides the message and also keeps lines[block.stop] from being read past the
      // end.
      const bool at_file_end = block.stop >= file.lines.size();
      add(file, block.label, Severity::error,
          at_file_end
              ? "the block has no END: it runs to the end of its file"
              : "the block has no END before the next block " + file.lines[block.stop].text +
                    " on line " + std::to_string(file.lines[block.stop].number) +
                    ": it runs on into that block's statements");
    }
  }

  void check_separator(const Place& place, const StatementForm& form, std::size_t column,
                       bool& ok) {
    const std::string& line = text(place);
    // Columns count from 1, so "GOTO-hall" has the hyphen in column 5, at line[4]. A line too
    // short to reach the column passes here, and check_name later finds the argument empty. Once
    // ok is false, further calls stay silent, so a statement gets one finding for its columns.
    if (!ok || line.size() < column || line[column - 1] == ' ') return;
    ok = false;
    add(place, Severity::error,
        "column " + std::to_string(column) + " of " + std::string(form.keyword) +
            " must be a blank: its argument is read from a fixed column (write " +
            std::string(form.keyword) + ", one blank, then the argument)");
  }

  // Returns whether the name can be used, and has already reported it if not. Callers note or look
  // up the name only after true. "GOTO  hall" with two blanks gives " hall", which no longer
  // matches the room's name.
  bool check_name(const Place& place, const StatementForm& form, const std::string& name,
                  std::string_view what) {
    if (name.empty()) {
      add(place, Severity::error, std::string(form.keyword) + " names no " + std::string(what));
      return false;
    }
    if (is_blank(name.front())) {
      add(place, Severity::error,
          "the " + std::string(what) + " " + in_quotes(name) +
              " begins with a blank: the argument starts in a fixed column, so write one blank "
              "after " +
              std::string(form.keyword));
      return false;
    }
    return true;
  }

  void check_statement(const Place& place, const Room* room) {
    const std::string& line = text(place);
    const StatementForm* form = statement_form(line);
    if (form == nullptr) {
      // Blank lines inside a block are allowed and get no finding.
      if (trimmed(line).empty()) return;
      // The hint about --fix appears only if trimming alone gives END: " END" gets it, "end" does
      // not.
      if (near_miss(line, end_line)) {
        add(place, Severity::error,
            in_quotes(line) +
                " is not an end line, which must be exactly END: the block runs on "
                "past it" +
                (trimmed(line) == end_line ? " (check --fix mends it)" : ""));
        return;
      }
      // An error rather than the plain warning below, because a word one edit from a keyword was
      // very likely meant to do something: "GOTTO hall" is taken for GOTO.
      if (std::string_view keyword = misspelled_keyword(line); !keyword.empty()) {
        add(place, Severity::error,
            in_quotes(line.substr(0, line.find(' '))) +
                " is no statement, so kovarn passes the "
                "line over (" +
                std::string(keyword) + "?)");
        return;
      }
      add(place, Severity::warning, "this line is no statement: kovarn passes it over");
      return;
    }
    // The length of the keyword is also the column of its last letter, counted from 1, so k + 1 is
    // the column of the blank after it.
    const std::size_t k = form->keyword.size();
    bool ok = true;
    switch (form->statement) {
      case Statement::say:
        check_separator(place, *form, k + 1, ok);
        break;
      case Statement::go_to: {
        check_separator(place, *form, k + 1, ok);
        const std::string room_name = text_from_column(line, form->column);
        if (ok && check_name(place, *form, room_name, "room")) {
          check_room_reference(place, room_name, "GOTO");
        }
        // act.vor's moves are kept under the empty name, and check_reachable counts them for every
        // room. The target is noted even after a finding, which does no harm because unknown rooms
        // are ignored there.
        moves_[room != nullptr ? room->name : std::string()].insert(room_name);
        break;
      }
      case Statement::score: {
        check_separator(place, *form, k + 1, ok);
        const std::string points = text_from_column(line, form->column);
        if (trimmed(points).empty()) {
          // No number and a bad number are told apart: the first simply adds nothing, the second
          // is an error that shows the value kovarn makes of it. Fractions are allowed and rounded
          // half to even, so 2.5 adds 2 and 3.5 adds 4.
          add(place, Severity::warning, "SCORE without a number adds 0");
        } else if (!plain_number(points, true)) {
          add(place, Severity::error,
              "the points " + in_quotes(points) + " are not a number: kovarn adds " +
                  number(round_half_even(number_from_text(points))));
        }
        break;
      }
      case Statement::item:
      case Statement::silent_item:
      case Statement::remove_item: {
        check_separator(place, *form, k + 1, ok);
        const std::string item = text_from_column(line, form->column);
        // All three need a proper name, but taking an item away does not count as a source of it.
        // A test for an item that is only ever removed is therefore still reported by check_items.
        if (ok && check_name(place, *form, item, "item") &&
            form->statement != Statement::remove_item) {
          given_[item].push_back(place);
        }
        break;
      }
      case Statement::wait:
      case Statement::lose:
      case Statement::win:
        // These statements take no argument and are recognized by their first letters alone, so a
        // line of text such as WINDOW ends up as WIN. Anything after the keyword is a sign of
        // that.
        if (line.size() > k) {
          add(place, Severity::warning,
              "this line is a " + std::string(form->keyword) +
                  " statement: every line that "
                  "begins with the letters " +
                  std::string(form->keyword) + " is one");
        }
        break;
      case Statement::check_item:
        check_condition(place, *form, ok);
        break;
      case Statement::timer:
        check_timer(place, *form, room, ok);
        break;
      // Only the form of the line is checked; the label is not compared with the timers that are
      // set.
      case Statement::cancel_timer:
        check_separator(place, *form, k + 1, ok);
        if (ok) check_name(place, *form, text_from_column(line, form->column), "timer label");
        break;
      case Statement::load_drawing: {
        check_separator(place, *form, k + 1, ok);
        const std::string picture = text_from_column(line, form->column);
        if (ok && check_name(place, *form, picture, "picture")) {
          check_picture_reference(place, picture, "LOADDRAW");
        }
        break;
      }
      case Statement::none:
        break;
    }
  }

  // In "CHKITEM 1 lamp" column 8 is a blank, column 9 the digit, column 10 a blank, and the item
  // follows. The checks go from left to right and stop at the first that fails, because what
  // stands further right is then out of place too.
  void check_condition(const Place& place, const StatementForm& form, bool& ok) {
    const std::string& line = text(place);
    check_separator(place, form, check_digit_column - 1, ok);
    if (!ok) return;
    // A line that ends before the digit is treated as if a blank stood there, which leads to the
    // error below and not to a read past the end.
    const char digit = line.size() >= check_digit_column ? line[check_digit_column - 1] : ' ';
    // Digits from 2 to 9 only warn, and the item is still noted as tested. Any other character is
    // an error and returns before the item is looked at.
    if (digit >= '2' && digit <= '9') {
      add(place, Severity::warning,
          "CHKITEM " + std::string(1, digit) +
              " repeats the condition of the CHKITEM before it in the block: write 0 or 1");
    } else if (digit != '0' && digit != '1') {
      add(place, Severity::error,
          "CHKITEM needs 0 or 1 in column 9 (1: the next line runs when the item is held, 0: when "
          "it is not); " +
              in_quotes(std::string(1, digit)) + " reads as 0");
      return;
    }
    check_separator(place, form, check_digit_column + 1, ok);
    const std::string item = text_from_column(line, form.column);
    if (ok && check_name(place, form, item, "item")) tested_[item].push_back(place);
  }

  void check_timer(const Place& place, const StatementForm& form, const Room* room, bool& ok) {
    const std::string& line = text(place);
    check_separator(place, form, form.keyword.size() + 1, ok);
    if (!ok) return;
    const std::string count = text_at(line, timer_count_column, count_width);
    const std::string label = text_from_column(line, form.column);
    // "TIMER 05 BELL" has its count in columns 7 and 8 and its label from column 10. "TIMER 5
    // BELL" reads as "5 " with the label "ELL". A line that ends too early fails on the size of
    // the count.
    if (count.size() != count_width || !all_digits(count)) {
      add(place, Severity::error,
          "the count of TIMER is the two characters in columns 7 and 8: here it reads as " +
              number(number_from_text(count)) + " and the label from column 10 is " +
              in_quotes(label) + " (write the count with two digits, such as 05)");
      return;
    }
    // Checks the blank between the count and the label. It comes after the count, so that a count
    // with one digit gets the message about digits and not one about this column.
    check_separator(place, form, form.column - 1, ok);
    if (!ok || !check_name(place, form, label, "timer label")) return;
    if (count == "00") {
      add(place, Severity::warning, "a timer count of 00 never fires: this step's tick has run");
    }
    // For a TIMER in act.vor the room is null, which tells check_timers to accept a block in any
    // room.
    timers_set_.push_back({place, room, {}, label});
  }

  // Statement lines between blocks, which nothing runs.
  void check_outside_blocks(const SourceFile& file, const std::vector<Block>& blocks,
                            std::size_t from) {
    std::vector<bool> inside(file.lines.size(), false);
    for (const Block& block : blocks) {
      // The stop line belongs to the block as well. For a block that runs to the end of the file,
      // stop equals the number of lines, so it is lowered to the last valid index.
      const std::size_t last = std::min(block.stop, file.lines.size() - 1);
      for (std::size_t i = block.label; i <= last; ++i) inside[i] = true;
    }
    for (std::size_t i = from; i < file.lines.size(); ++i) {
      const SourceLine& line = file.lines[i];
      // Only lines that read as statements are reported; other text between blocks is passed over
      // in silence.
      if (inside[i] || line.comment() || statement_of(line.text) == Statement::none) continue;
      add(file, i, Severity::warning, "this statement stands outside any block: it never runs");
    }
  }

  // ---- pictures

  void check_pictures() {
    for (const auto& [name, file] : game_.pictures) {
      if (!file) continue;
      if (!check_line_ends(*file, " and draws it as one garbled record")) continue;
      int reported = 0, more = 0;
      for (std::size_t i = 0; i < file->lines.size(); ++i) {
        const std::string& record = file->lines[i].text;
        // A record with a LF inside it is really several lines joined together, so its fields
        // would give a second, misleading finding.
        if (record.find('\n') != std::string::npos) continue;  // reported with the line ends
        std::optional<Finding> finding = check_record(*file, i, record);
        if (!finding) continue;
        // Each picture shows at most ten bad records, and the rest are only counted: 14 of them
        // give ten findings and a note about 4 more. One wrong habit in a long drawing would
        // otherwise bury the other findings.
        if (reported < 10) {
          findings_.push_back(*std::move(finding));
          ++reported;
        } else {
          ++more;
        }
      }
      if (more > 0) {
        add(*file, file->lines.size() - 1, Severity::note,
            std::to_string(more) + " more records with mistakes like those above");
      }
      // Depends on the references gathered from act.vor and all rooms, so it holds only after both
      // have been walked.
      if (used_pictures_.count(name) == 0) {
        add(*file, 0, Severity::note, "no %D or LOADDRAW shows this picture");
      }
    }
  }

  // Returns the first thing wrong with a record, or nothing. The tests go from the text to the
  // fields to the numbers, since coordinates and colour mean little until the columns are known to
  // be right.
  std::optional<Finding> check_record(const SourceFile& file, std::size_t index,
                                      const std::string& record) {
    auto finding = [&](Severity severity, std::string message) {
      return Finding{file.shown, file.lines[index].number, severity, std::move(message)};
    };
    if (record.empty()) {
      return finding(Severity::warning,
                     "an empty line is read as a record of zeros: a black point at (0, 0)");
    }
    if (record.find_first_of(",\"") != std::string::npos || is_blank(record.front())) {
      return finding(Severity::error,
                     "the drawing is read field by field: a comma, a double quote or a blank at "
                     "the start splits this record where the renderer does not expect it");
    }
    // Parsed before the layout is judged, because the message about a bad layout also tells what
    // the record draws as it stands.
    const Segment segment = parse_segment_record(record);
    const std::string drawn = "(" + number(segment.x1) + ", " + number(segment.y1) + ") to (" +
                              number(segment.x2) + ", " + number(segment.y2) + ") in colour " +
                              std::to_string(segment.colour);
    // Five fields of three characters and four blanks make 19. The blanks stand at indexes 3, 7,
    // 11 and 15, and the fields start at 0, 4, 8, 12 and 16. Both loops test fields first, so a
    // record of another length is not indexed.
    bool fields = record.size() == 19;
    for (std::size_t column : {3, 7, 11, 15}) {
      if (fields && record[column] != ' ') fields = false;
    }
    for (std::size_t start : {0, 4, 8, 12, 16}) {
      // The field is trimmed inside plain_number, so " 15" is as good as "015". Only the last
      // field, the colour, may hold a decimal point.
      if (fields && !plain_number(record.substr(start, 3), start == 16)) fields = false;
    }
    if (!fields) {
      return finding(Severity::error,
                     "not a record of five three-character fields with a blank between them "
                     "(such as 300 120 041 001 015): read by its columns it draws " +
                         drawn + (paddable(record) ? " (check --fix pads it)" : ""));
    }
    // Both limits are included, so x may run from 0 to 639 and y from 0 to 479.
    auto on_screen = [](double v, int limit) { return v >= 0 && v <= limit; };
    if (!on_screen(segment.x1, Screen::width - 1) || !on_screen(segment.x2, Screen::width - 1) ||
        !on_screen(segment.y1, Screen::height - 1) || !on_screen(segment.y2, Screen::height - 1)) {
      return finding(Severity::error,
                     "the segment " + drawn + " leaves the 640 x 480 screen and is cut off");
    }
    // For "300 120 041 001 020" the colour 20 is reported together with the 15 it draws as.
    if (segment.colour < 0 || segment.colour > 15) {
      return finding(Severity::error, "colour " + std::to_string(segment.colour) +
                                          " is not one of 0 to 15: it draws as " +
                                          std::to_string(drawn_colour(segment.colour)));
    }
    auto inside = [](double v, int low, int high) { return v >= low && v <= high; };
    // The frame's own lines are excluded by the 1 on each side. This stands after the screen test,
    // so a segment that is cut off is an error and only one that stays visible in the wrong place
    // gets this warning.
    if (!inside(segment.x1, canvas_left + 1, canvas_right - 1) ||
        !inside(segment.x2, canvas_left + 1, canvas_right - 1) ||
        !inside(segment.y1, canvas_top + 1, canvas_bottom - 1) ||
        !inside(segment.y2, canvas_top + 1, canvas_bottom - 1)) {
      return finding(Severity::warning,
                     "the segment " + drawn +
                         " leaves the canvas: kovarn draws it over the "
                         "frame, or over the status line and the text below the picture");
    }
    return std::nullopt;
  }

 public:
  // Five whole numbers with blanks between them: a record written without its zeros.
  static bool paddable(const std::string& record) {
    // "300 120 41 1 15" has five fields of one to three digits and can be padded. A sign, a
    // decimal point, a tab or a field of four digits makes it unfit, because all_digits or the
    // length refuses it.
    std::size_t fields = 0;
    std::size_t i = 0;
    while (i < record.size()) {
      while (i < record.size() && record[i] == ' ') ++i;
      const std::size_t start = i;
      while (i < record.size() && record[i] != ' ') ++i;
      // Blanks at the end of the record bring the loop here with nothing read, so they do not
      // count as a sixth field.
      if (i == start) break;
      const std::string field = record.substr(start, i - start);
      if (field.size() > 3 || !all_digits(field)) return false;
      ++fields;
    }
    return fields == 5;
  }

 private:
  // ---- items, timers, the game as a whole

  void check_items() {
    for (const auto& [item, places] : tested_) {
      // The names are compared exactly, as the game does. Only if that fails does the search below
      // fold case and outer blanks, to find the spelling that was probably meant.
      if (given_.count(item) != 0) continue;
      std::string other;
      for (const auto& [given, where] : given_) {
        if (upper_case(trimmed(given)) == upper_case(trimmed(item))) other = given;
      }
      for (const Place& place : places) {
        if (!other.empty()) {
          // front() needs no test for an empty list: other is a key found in given_, and each key
          // there was made by adding a place.
          const Place& at = given_[other].front();
          add(place, Severity::error,
              "the item " + in_quotes(item) + " is tested here but given as " + in_quotes(other) +
                  " (" + at.file->shown + ":" + std::to_string(at.file->lines[at.index].number) +
                  "): items are compared exactly, so the test never sees it");
        } else {
          add(place, Severity::error,
              "no ITEM, SITEM or %G ever gives the item " + in_quotes(item) +
                  ": this test always finds it missing");
        }
      }
    }
  }

  // Takes the label without its "&". A room that does not exist has no block, and a block before
  // the [TIMER] line does not count, since the tick would not find it.
  bool room_has_timer_block(const std::string& room_name, const std::string& label) const {
    auto found = game_.rooms.find(room_name);
    if (found == game_.rooms.end()) return false;
    const Room& room = found->second;
    return std::any_of(room.blocks.begin(), room.blocks.end(), [&](const Block& block) {
      return block.findable && room.source.lines[block.label].text == "&" + label;
    });
  }

  bool actions_have_timer_block(const std::string& label) const {
    if (!game_.actions) return false;
    const ActionFile& actions = *game_.actions;
    return std::any_of(actions.blocks.begin(), actions.blocks.end(), [&](const Block& block) {
      return block.findable && actions.source.lines[block.label].text == "&" + label;
    });
  }

  // Checks both directions: first that each timer has a block to run when it falls due, then that
  // each timer block has something that sets it.
  void check_timers() {
    for (const TimerSet& set : timers_set_) {
      const std::string& label = set.label;
      // A label with "$" is global and looked up only in act.vor, whichever file set it. The other
      // two cases search rooms: the room that set the timer and those its %P leads to, or any room
      // at all if act.vor set it.
      if (label.front() == '$') {
        if (!actions_have_timer_block(label)) {
          add(set.place, Severity::error,
              "no block &" + label +
                  " after act.vor's [TIMER] line: when the timer falls due "
                  "nothing runs, and no other timer fires on that step");
        }
      } else if (set.room != nullptr) {
        bool found = room_has_timer_block(set.room->name, label);
        for (const std::string& other : set.also_rooms)
          found = found || room_has_timer_block(other, label);
        if (!found) {
          add(set.place, Severity::error,
              "no block &" + label + " after the [TIMER] line of rooms/" + set.room->name +
                  ".rm: when the timer falls due nothing runs, and no other timer fires on that "
                  "step");
        }
      } else if (std::none_of(game_.rooms.begin(), game_.rooms.end(), [&](const auto& room) {
                   return room_has_timer_block(room.first, label);
                 })) {
        add(set.place, Severity::error,
            "no room has a block &" + label +
                " after its [TIMER] line: a room timer's block is "
                "searched in the room the player is in");
      }
    }
    auto is_set = [&](const std::string& label, const Room* room) {
      return std::any_of(timers_set_.begin(), timers_set_.end(), [&](const TimerSet& set) {
        if (set.label != label) return false;
        // A global timer or one set in act.vor counts for any block with its label. The test also
        // has to stand before room->name is read below, because room is null when act.vor's blocks
        // are checked.
        if (label.front() == '$' || set.room == nullptr || set.room == room) return true;
        return std::find(set.also_rooms.begin(), set.also_rooms.end(), room->name) !=
               set.also_rooms.end();
      });
    };
    auto unset_blocks = [&](const SourceFile& file, const std::vector<Block>& blocks,
                            const Room* room) {
      for (const Block& block : blocks) {
        const std::string& label = file.lines[block.label].text;
        // Blocks that cannot be found or that repeat an earlier label already have a finding, so
        // only the block that could run is checked here.
        if (!block.findable || !block.first || label.front() != '&') continue;
        if (!is_set(label.substr(1), room)) {
          add(file, block.label, Severity::warning,
              "no TIMER or %T sets the timer " + label.substr(1) + ": this block never runs");
        }
      }
    };
    if (game_.actions) unset_blocks(game_.actions->source, game_.actions->blocks, nullptr);
    for (const auto& [name, room] : game_.rooms) unset_blocks(room.source, room.blocks, &room);
  }

  // Follows GOTO and %P from the starting room and reports the recognized rooms that are not
  // reached. Conditions are ignored, so a room counts as reached even if the way to it depends on
  // an item.
  void check_reachable() {
    const std::optional<std::string> start = game_.starting_room();
    // Without a usable starting room each room would look unreachable, and check_header reports
    // the start itself.
    if (!start || game_.rooms.count(*start) == 0) return;
    std::set<std::string> reached{*start};
    std::vector<std::string> todo{*start};
    // This reference stays valid although moves_[room] below may add entries, because inserting
    // into a std::map does not move its elements.
    const std::set<std::string>& everywhere = moves_[std::string()];
    while (!todo.empty()) {
      const std::string room = todo.back();
      todo.pop_back();
      std::set<std::string> next = moves_[room];
      // A GOTO in act.vor can be used from any room, so its targets are added at each step.
      next.insert(everywhere.begin(), everywhere.end());
      for (const std::string& target : next) {
        // insert tells whether the room is new, so each room enters the list once and loops
        // between rooms come to an end.
        if (game_.rooms.count(target) != 0 && reached.insert(target).second) todo.push_back(target);
      }
    }
    for (const auto& [name, room] : game_.rooms) {
      if (reached.count(name) != 0 || !room.recognized) continue;
      add(room.source, room.marker, Severity::warning,
          "no GOTO or %P leads here from the starting room " + *start);
    }
    // Command blocks of act.vor that every room answers itself.
    if (!game_.actions) return;
    std::vector<const Room*> answering;
    for (const auto& [name, room] : game_.rooms) {
      // Rooms without [ACTION] run no commands at all, so whether they answer a label themselves
      // does not matter.
      if (room.recognized && room.action != none) answering.push_back(&room);
    }
    // Needed because all_of is true for an empty list: every command of act.vor would be reported
    // as hidden.
    if (answering.empty()) return;
    const ActionFile& actions = *game_.actions;
    for (const Block& block : actions.blocks) {
      const std::string& label = actions.source.lines[block.label].text;
      if (!block.first || label.front() != '@') continue;
      const bool shadowed = std::all_of(answering.begin(), answering.end(), [&](const Room* room) {
        return std::any_of(room->blocks.begin(), room->blocks.end(), [&](const Block& own) {
          return own.findable && room->source.lines[own.label].text == label;
        });
      });
      if (shadowed) {
        add(actions.source, block.label, Severity::note,
            "every room answers " + label + " with a block of its own: this block never runs");
      }
    }
  }

  // Adds up the points that can be earned and compares them with the header. The sum is an
  // estimate: conditions are ignored and each block is taken as run once.
  void check_score() {
    if (!max_score_) return;
    std::set<std::string> seen;
    double total = 0;
    auto add_blocks = [&](const SourceFile& file, const std::vector<Block>& blocks) {
      for (const Block& block : blocks) {
        // Blocks that cannot run earn nothing, so they must not raise the sum.
        if (!block.findable || !block.first) continue;
        std::string lines;
        double points = 0;
        for (const BodyLine& line : block.body) {
          const std::string& t = file.lines[line.index].text;
          lines += t + "\n";
          if (line.role == BodyLine::Role::statement && line.statement == Statement::score) {
            // The number starts in column 7, after the five letters of SCORE and a blank. It is
            // rounded line by line, as in check_statement, and negative points are left out so
            // that losses do not lower what can be reached.
            const double value = round_half_even(number_from_text(text_from_column(t, 7)));
            if (value > 0) points += value;
          }
        }
        // The lines of the block are its key, so the same reward written into two rooms counts
        // once: two equal blocks with SCORE 5 add 5, not 10. Blocks without points are not
        // remembered, because the first condition already fails.
        if (points > 0 && seen.insert(lines).second) total += points;
      }
    };
    if (game_.actions) add_blocks(game_.actions->source, game_.actions->blocks);
    for (const auto& [name, room] : game_.rooms) add_blocks(room.source, room.blocks);
    // Entry 4 is certain to exist, since max_score_ is set only by check_max_score, which
    // check_header calls for a header of at least five lines.
    const Place place{&*game_.header, game_.header_lines[4]};
    const std::string sum = "the positive SCORE points of the game add up to " + number(total) +
                            " (blocks with the same lines counted once)";
    if (total < *max_score_) {
      add(place, Severity::warning,
          sum + ": the maximum score " + std::to_string(*max_score_) + " can never be reached");
    } else if (total > *max_score_) {
      add(place, Severity::note,
          sum + ", more than the maximum score " + std::to_string(*max_score_) +
              ": make sure no points can be earned twice");
    }
  }

  const GameModel& game_;
  std::vector<Finding> findings_;
  // The keys are the item names exactly as written, with no folding of blanks or case, so two
  // spellings of one item stay two entries and check_items can see the difference.
  std::map<std::string, std::vector<Place>> tested_, given_;
  std::vector<TimerSet> timers_set_;
  std::set<std::string> used_pictures_;
  std::map<std::string, std::set<std::string>> moves_;  // by room; "" for act.vor's blocks
  // Stays empty if the header is missing or short, or if its number is out of range; check_score
  // then has nothing to compare and returns.
  std::optional<std::int16_t> max_score_;
  // Becomes true through an unconditional %P in a description, and makes check_sections leave out
  // its warning about a missing [ACTION] line.
  bool leaves_on_entry_ = false;
};

}  // namespace

// The list is sorted again although run has sorted it, because check_folder_entries adds its
// findings afterwards.
std::vector<Finding> check_game(const GameModel& game) {
  std::vector<Finding> findings = Checker(game).run();
  check_folder_entries(game, findings);
  sort_findings(findings);
  return findings;
}

std::vector<Finding> check_folder(const std::filesystem::path& folder) {
  // The model made here is a temporary that lives until check_game has returned, which is long
  // enough for the places that the Checker keeps.
  return check_game(read_game(folder));
}

// Checker lies in an unnamed namespace, so other files reach its rule through this function. The
// "check --fix pads it" hint uses the same rule, and both have to go on agreeing.
bool record_can_be_padded(const std::string& record) {
  return Checker::paddable(record);
}

}  // namespace kovarn::author
