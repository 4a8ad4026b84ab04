// The mechanical mends of check --fix.
#include "author/fix.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "author/check.h"
#include "drawing/drawing.h"
#include "files/file_writes.h"
#include "files/game_folder.h"
#include "files/script_file.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

namespace fs = std::filesystem;

constexpr char ctrl_z = 26;

enum class Kind { script, room, drawing };

bool blanks_only(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// "END" or "%H" followed by nothing but blanks.
bool fixed_line_with_blanks(std::string_view line, std::string_view fixed) {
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

// Why the file must not be replaced: a link (replacing it would turn it into a copy of its
// target, and writing through it would change a file elsewhere), or a path through a linked
// folder. Empty when it may be.
std::string why_not_replaced(const fs::path& game_folder, const fs::path& relative) {
  fs::path path = game_folder;
  for (const fs::path& part : relative) {
    path /= part;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) return "it cannot be looked at (" + error.message() + ")";
    if (fs::is_symlink(status)) {
      return path == game_folder / relative
                 ? "it is a link, and --fix never writes through a link nor replaces one; mend "
                   "the file it leads to"
                 : "it lies in the linked folder " + (relative.parent_path()).string() +
                       ", and --fix never writes through a link; mend the file there";
    }
  }
  return "";
}

// Replaces the file whole through a scratch file given the file's own permissions first, so
// that a mend never makes a private file readable by others.
bool replace_keeping_mode(const fs::path& file, std::string_view content) {
  std::error_code error;
  const fs::perms mode = fs::symlink_status(file, error).permissions();
  if (error) return false;
  fs::path scratch = file;
  scratch += ".fixing";
  if (!write_new_file(scratch, content, Durability::flushed)) return false;
  fs::permissions(scratch, mode, fs::perm_options::replace | fs::perm_options::nofollow, error);
  if (error || !rename_file(scratch, file)) {
    remove_file(scratch);
    return false;
  }
  return true;
}

void fix_file(const fs::path& game_folder, const SourceFile& source, Kind kind, FixResult& result) {
  GameFileRead read = read_game_file(game_folder, source.relative);
  if (!read) return;
  const std::optional<std::string>& bytes = read.bytes;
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
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else {
      ++ends_mended;
    }
    lines.push_back(std::move(line));
    line.clear();
  }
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
  if (const std::string why = why_not_replaced(game_folder, source.relative); !why.empty()) {
    result.not_fixed.push_back(Finding{source.shown, 0, Severity::warning, "not fixed: " + why});
    return;
  }
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    content += lines[i];
    if (i + 1 < lines.size() || ends_with_line_end) content += line_end;
  }
  content += rest;
  if (!replace_keeping_mode(source.file, content)) {
    result.failures.push_back(source.shown);
    return;
  }
  result.changes.insert(result.changes.end(), changes.begin(), changes.end());
}

}  // namespace

FixResult fix_game(const GameModel& game) {
  FixResult result;
  if (game.header) fix_file(game.folder, *game.header, Kind::script, result);
  if (game.actions) fix_file(game.folder, game.actions->source, Kind::script, result);
  for (const auto& [name, room] : game.rooms)
    fix_file(game.folder, room.source, Kind::room, result);
  for (const auto& [name, picture] : game.pictures) {
    if (picture) fix_file(game.folder, *picture, Kind::drawing, result);
  }
  for (const GameEntry& entry : game.refused) {
    result.not_fixed.push_back(
        Finding{game.shown_path(entry.relative.string()), 0, Severity::warning,
                "not fixed: " + describe(entry.fault) + ", which --fix never reads nor writes"});
  }
  return result;
}

}  // namespace kovarn::author
