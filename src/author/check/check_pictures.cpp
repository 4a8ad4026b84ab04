// Drawing files: every record as the renderer reads it, and the pictures nothing shows.
#include "author/check/checks.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "author/check/check.h"
#include "drawing/drawing.h"
#include "interpreter/play_screen.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

// What a colour value draws as: -1 the foreground (15), otherwise its low eight bits, 16 to 255
// as 15.
std::int64_t drawn_colour(std::int64_t colour) {
  if (colour == -1) return 15;
  const std::int64_t low = colour & 0xFF;
  return low > 15 ? 15 : low;
}

// Five three-character fields with a blank between them.
bool has_record_fields(const std::string& record) {
  if (record.size() != segment_record_width) return false;
  for (std::size_t field = 0; field < segment_fields; ++field) {
    const std::size_t start = segment_field_start(field);
    if (field > 0 && record[start - 1] != ' ') return false;
    const bool colour = field + 1 == segment_fields;
    if (!plain_number(record.substr(start, segment_field_width), colour)) return false;
  }
  return true;
}

// A line that every field read of it turns into records of zeros.
bool draws_nothing(std::string_view line) {
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find_first_of(",", start);
    if (end == std::string_view::npos) end = line.size();
    const Segment segment = parse_segment_record(line.substr(start, end - start));
    if (segment.x1 != 0 || segment.y1 != 0 || segment.x2 != 0 || segment.y2 != 0 ||
        segment.colour != 0) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

std::optional<Finding> check_record(const SourceFile& file, std::size_t index,
                                    const std::string& record) {
  auto finding = [&](Severity severity, std::string message) {
    return finding_at(file, index, severity, std::move(message));
  };
  if (trimmed(record).empty()) {
    return finding(Severity::note,
                   "an empty line is read as a record of zeros: a black point at (0, 0), left of "
                   "the canvas, which nothing shows (check --fix removes it)");
  }
  if (record.front() == '#' && draws_nothing(record)) {
    return finding(Severity::note,
                   "a drawing has no comment lines: this line is read as a record of zeros, a "
                   "black point at (0, 0), left of the canvas, which nothing shows (remove it)");
  }
  if (record.find_first_of(",\"") != std::string::npos || is_blank(record.front())) {
    return finding(Severity::error,
                   "the drawing is read field by field: a comma, a double quote or a blank at "
                   "the start splits this record where the renderer does not expect it");
  }
  const Segment segment = parse_segment_record(record);
  const std::string drawn = "(" + number(segment.x1) + ", " + number(segment.y1) + ") to (" +
                            number(segment.x2) + ", " + number(segment.y2) + ") in colour " +
                            std::to_string(segment.colour);
  if (!has_record_fields(record)) {
    return finding(Severity::error,
                   "not a record of five three-character fields with a blank between them "
                   "(such as 300 120 041 001 015): read by its columns it draws " +
                       drawn + (record_can_be_padded(record) ? " (check --fix pads it)" : ""));
  }
  if (segment.colour < 0 || segment.colour > 15) {
    return finding(Severity::error, "colour " + std::to_string(segment.colour) +
                                        " is not one of 0 to 15: it draws as " +
                                        std::to_string(drawn_colour(segment.colour)));
  }
  // What the player sees: a line over the status line and the text is wrong on the screen; one
  // cut off at the screen's edge or drawn over the frame is only not what was meant.
  constexpr int status_top = (status_row - 1) * Screen::cell_height;
  if (std::max(segment.y1, segment.y2) >= status_top) {
    return finding(Severity::error, "the segment " + drawn +
                                        " reaches below the picture: kovarn draws it over the "
                                        "status line and the text of the game");
  }
  auto on_screen = [](double v, int limit) { return v >= 0 && v <= limit; };
  if (!on_screen(segment.x1, Screen::width - 1) || !on_screen(segment.x2, Screen::width - 1) ||
      !on_screen(segment.y1, Screen::height - 1) || !on_screen(segment.y2, Screen::height - 1)) {
    return finding(Severity::warning,
                   "the segment " + drawn + " leaves the 640 x 480 screen and is cut off");
  }
  auto inside = [](double v, int low, int high) { return v >= low && v <= high; };
  if (!inside(segment.x1, canvas_left + 1, canvas_right - 1) ||
      !inside(segment.x2, canvas_left + 1, canvas_right - 1) ||
      !inside(segment.y1, canvas_top + 1, canvas_bottom - 1) ||
      !inside(segment.y2, canvas_top + 1, canvas_bottom - 1)) {
    return finding(Severity::warning,
                   "the segment " + drawn +
                       " leaves the canvas: kovarn draws it over the frame or beside the "
                       "picture");
  }
  return std::nullopt;
}

// The pictures shown that have no description: one note, at the picture when there is one, and
// one for the game counting them and naming the first few when there are more.
void report_undescribed(const GameModel& game,
                        const std::vector<std::pair<std::string, const SourceFile*>>& undescribed,
                        FindingList& findings) {
  const std::string effect = ": the web page's text view and screen readers say nothing when ";
  const std::string mend = "write a sentence or two of what ";
  auto description = [&](std::size_t i) { return "gfx/" + undescribed[i].first + ".txt"; };
  if (undescribed.size() == 1) {
    findings.add(finding_at(*undescribed.front().second, 0, Severity::note,
                            "no description " + description(0) + effect +
                                "this picture is shown (" + mend + "it shows in that file)"));
    return;
  }
  const std::size_t named = std::min<std::size_t>(undescribed.size(), FindingList::kept_of_a_kind);
  std::string names;
  for (std::size_t i = 0; i < named; ++i) {
    names += (i == 0 ? "" : ", ") + description(i);
  }
  if (undescribed.size() > named) {
    names += " and " + std::to_string(undescribed.size() - named) + " more";
  }
  findings.add(file_finding(game.shown_path("gfx"), Severity::note,
                            std::to_string(undescribed.size()) +
                                " pictures shown have no description (" + names + ")" + effect +
                                "they are shown (" + mend +
                                "each shows in the file beside it, NAME.txt beside NAME.gfx)"));
}

}  // namespace

bool record_can_be_padded(const std::string& record) {
  std::size_t fields = 0;
  std::size_t i = 0;
  while (i < record.size()) {
    while (i < record.size() && record[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < record.size() && record[i] != ' ') ++i;
    if (i == start) break;
    const std::string field = record.substr(start, i - start);
    if (field.size() > segment_field_width || !all_digits(field)) return false;
    ++fields;
  }
  return fields == segment_fields;
}

void check_pictures(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  std::vector<std::pair<std::string, const SourceFile*>> undescribed;
  for (const auto& [name, file] : game.pictures) {
    if (!file || !read_as_lines(*file)) continue;
    for (std::size_t i = 0; i < file->lines.size(); ++i) {
      const std::string& record = file->lines[i].text;
      if (record.find('\n') != std::string::npos) continue;  // reported with the line ends
      if (std::optional<Finding> finding = check_record(*file, i, record)) {
        findings.add(*std::move(finding));
      }
    }
    if (facts.used_pictures.count(name) == 0) {
      findings.add_game_wide(
          finding_at(*file, 0, Severity::note, "no %D or LOADDRAW shows this picture"));
    } else if (game.picture_descriptions.count(name) == 0) {
      undescribed.emplace_back(name, &*file);
    }
  }
  if (!undescribed.empty()) report_undescribed(game, undescribed, findings);
}

}  // namespace kovarn::author

namespace kovarn::author {

namespace {

// Every record draws in black, the canvas's own colour. Only a file of well-formed records
// counts: a misread record has its own finding, which explains its colour; an empty file draws
// nothing at all.
bool draws_only_black(const SourceFile& file) {
  for (const SourceLine& line : file.lines) {
    if (!has_record_fields(line.text) ||
        drawn_colour(parse_segment_record(line.text).colour) != 0) {
      return false;
    }
  }
  return !file.lines.empty();
}

// The first picture a room's description shows, with its line.
std::optional<Place> first_picture(const Room& room) {
  if (!description_found(room)) return std::nullopt;
  const SourceFile& file = room.source;
  for (std::size_t i = file.script_line(description_first(room)); i < description_stop(room);
       i = file.script_line(i + 1)) {
    if (directive_of(file.lines[i].text) == Directive::draw) return Place{&file, i};
  }
  return std::nullopt;
}

}  // namespace

// Pictures as the player sees them: one that draws only in black shows nothing on the black
// canvas; a room that shows another room's picture while the picture named for it is never
// shown kept its original's picture when it was copied; a description file beside no picture
// is never shown.
void check_picture_use(const GameModel& game, const GameFacts& facts, FindingList& findings) {
  for (const auto& [name, file] : game.pictures) {
    if (!file || !read_as_lines(*file) || facts.used_pictures.count(name) == 0) continue;
    if (draws_only_black(*file)) {
      findings.add(finding_at(*file, 0, Severity::warning,
                              "every segment of this picture is drawn in black (colour 0), the "
                              "colour of the canvas, so it shows nothing but the frame (the "
                              "colour is the fifth field, columns 17 to 19)"));
    }
  }
  for (const auto& [name, room] : game.rooms) {
    if (!room_is_checked(room) || game.pictures.count(name) == 0 ||
        facts.used_pictures.count(name) != 0) {
      continue;
    }
    const std::optional<Place> shown = first_picture(room);
    if (!shown) continue;
    const std::string other = text_from_column(shown->text(), directive_argument_column);
    if (other == name || game.rooms.count(other) == 0) continue;
    findings.add(finding_at(*shown, Severity::warning,
                            "this room shows the picture " + in_quotes(other) + " of rooms/" +
                                other + ".rm, while gfx/" + name +
                                ".gfx, named for this room, is never shown (a copied room keeps "
                                "its original's picture: write %D " +
                                name + ")"));
  }
  for (const std::string& name : game.picture_descriptions) {
    if (game.pictures.count(name) != 0) continue;
    std::string hint;
    if (auto other = facts.pictures_by_upper_case.find(upper_case(name));
        other != facts.pictures_by_upper_case.end()) {
      hint = " (gfx/" + other->second + ".gfx differs in letter case; names are used exactly)";
    }
    findings.add(file_finding(game.shown_path("gfx/" + name + ".txt"), Severity::warning,
                              "no picture gfx/" + name +
                                  ".gfx beside this description, so it is never shown" + hint +
                                  ": a description is named as its picture, NAME.txt beside "
                                  "NAME.gfx"));
  }
}

}  // namespace kovarn::author
