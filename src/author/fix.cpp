// The mechanical mends of check --fix.
#include "author/fix.h"

#include <sstream>

#include "author/check.h"
#include "drawing/drawing.h"
#include "files/file_writes.h"
#include "files/script_file.h"
#include "files/whole_file.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

// Rewrites a game's files with CR LF line ends, bare END and %H lines and full-width drawing
// records. fix_game hands the files of the model to fix_file one at a time, with the kind that
// decides which mends apply. fix_file mends the text in memory and replaces the file only when
// something changed. Its changes join the shared FixResult once the replacement has succeeded;
// otherwise the file is listed as a failure, and a file that cannot be read is passed over.
constexpr char ctrl_z = 26;

enum class Kind { script, room, drawing };

bool blanks_only(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// "END" or "%H" followed by nothing but blanks.
bool fixed_line_with_blanks(std::string_view line, std::string_view fixed) {
  // The line must be longer than the fixed text: a bare "END" needs no mend and must not be
  // reported as one.
  return line.size() > fixed.size() && line.substr(0, fixed.size()) == fixed &&
         blanks_only(line.substr(fixed.size()));
}

std::string padded_record(const std::string& record) {
  std::istringstream fields(record);
  double v[5] = {};
  for (double& value : v) {
    std::string field;
    fields >> field;
    value = number_from_text(field);
  }
  return format_segment_record(v[0], v[1], v[2], v[3], v[4]);
}

void fix_file(const SourceFile& source, Kind kind, FixResult& result) {
  std::optional<std::string> bytes = read_whole_file(source.file).bytes;
  if (!bytes) return;
  // The text stops at the first Ctrl-Z; that byte and what follows go back unchanged, so line ends
  // there are neither mended nor counted.
  const std::size_t cut = bytes->find(ctrl_z);
  const std::string text = bytes->substr(0, cut);
  const std::string rest = cut == std::string::npos ? std::string() : bytes->substr(cut);

  // Every line end becomes CR LF; the lines are mended one by one.
  std::vector<std::string> lines;
  std::string line;
  int ends_mended = 0;
  bool last_ended = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    last_ended = c == '\r' || c == '\n';
    if (!last_ended) {
      line += c;
      continue;
    }
    // A CR LF pair is one line end. A lone CR or LF counts as mended: "a", LF, "b", CR LF, "c"
    // gives three lines and one mended end.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else {
      ++ends_mended;
    }
    lines.push_back(std::move(line));
    line.clear();
  }
  // Remembered so that a last line without a line end does not gain one when the lines are joined
  // again.
  const bool ends_with_line_end = text.empty() || last_ended;
  if (!ends_with_line_end) lines.push_back(std::move(line));

  std::vector<std::string> changes;
  if (ends_mended > 0) {
    changes.push_back(source.shown + ": fixed: " + std::to_string(ends_mended) +
                      " line ends made CR LF");
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& current = lines[i];
    const std::string where = source.shown + ":" + std::to_string(i + 1) + ": fixed: ";
    if (kind != Kind::drawing && fixed_line_with_blanks(current, "END")) {
      current = "END";
      changes.push_back(where + "blanks after END removed");
    } else if (kind == Kind::room && fixed_line_with_blanks(current, "%H")) {
      current = "%H";
      changes.push_back(where + "blanks after %H removed");
    } else if (kind == Kind::drawing && current.size() != 19 && record_can_be_padded(current)) {
      std::string record = padded_record(current);
      changes.push_back(where + "record " + current + " padded to " + record);
      current = std::move(record);
    }
  }
  if (changes.empty()) return;
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    content += lines[i];
    if (i + 1 < lines.size() || ends_with_line_end) content += line_end;
  }
  content += rest;
  const std::string path = source.file.string();
  if (!replace_file(source.file, path + ".fixing", content)) {
    result.failures.push_back(source.shown);
    return;
  }
  result.changes.insert(result.changes.end(), changes.begin(), changes.end());
}

}  // namespace

FixResult fix_game(const GameModel& game) {
  FixResult result;
  if (game.header) fix_file(*game.header, Kind::script, result);
  if (game.actions) fix_file(game.actions->source, Kind::script, result);
  for (const auto& [name, room] : game.rooms) fix_file(room.source, Kind::room, result);
  for (const auto& [name, picture] : game.pictures) {
    if (picture) fix_file(*picture, Kind::drawing, result);
  }
  return result;
}

}  // namespace kovarn::author
