// The mechanical mends of check --fix.
#include "author/check/fix.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include <algorithm>
#include <cstdlib>

#include "author/check/check.h"
#include "author/model/characters.h"
#include "author/model/check_rules.h"
#include "drawing/drawing.h"
#include "files/file_writes.h"
#include "files/game_folder.h"
#include "files/script_file.h"
#include "text/text.h"

namespace kovarn::author {

namespace {

namespace fs = std::filesystem;

// Mends a game's files in place and reports what was changed, what was left alone and what failed.
// fix_game walks the loaded model and hands each file to fix_file, which has mend_bytes work out
// the new bytes in memory and writes only when they differ and no link lies on the path.
// mend_bytes splits the text into lines and feeds them in order to one LineMender, whose state
// tells it where in the file it stands. mend_file_text runs the same mends on bytes it is given.
// Everything from the first Ctrl-Z on is carried over unchanged.
constexpr char ctrl_z = 26;

enum class Kind { header, actions, room, drawing };

std::string padded_record(const std::string& record) {
  std::istringstream fields(record);
  double v[segment_fields] = {};
  for (double& value : v) {
    // Declared afresh for each field: once the record runs out, the read leaves the string alone,
    // and a shared one would repeat the last value.
    std::string field;
    fields >> field;
    value = number_from_text(field);
  }
  return format_segment_record(v[0], v[1], v[2], v[3], v[4]);
}

// Changes are listed by line; "PATH:LINE: fixed: ...".
bool by_line(const std::string& a, const std::string& b) {
  auto line_of = [](const std::string& change) {
    // Searching back from the mark finds the colon before the number, so colons in the path do no
    // harm: "a:b:12: fixed: ..." gives 12.
    const std::size_t end = change.find(": fixed: ");
    const std::size_t start = change.rfind(':', end - 1);
    return std::atoi(change.c_str() + start + 1);
  };
  return line_of(a) < line_of(b);
}

// The mends of one line after another, knowing where in its file each line stands.
class LineMender {
 public:
  // One mender serves one file and must be given its lines once each, from the first, since the
  // line count and the part carry over from line to line.
  LineMender(const GameModel& game, Kind kind) : game_(game), kind_(kind) {}

  // The changes made to line, each said in a few words.
  std::vector<std::string> mend(std::string& line, bool first) {
    std::vector<std::string> changes;
    // Comes before all else, since a mark left in front would hide a "#" or the marker from the
    // tests below.
    if (first && line.rfind(byte_order_mark, 0) == 0) {
      line.erase(0, byte_order_mark.size());
      changes.push_back("byte-order mark removed");
    }
    if (kind_ == Kind::drawing) {
      mend_record(line, changes);
      return changes;
    }
    // Lines starting with "#" keep their text and are not counted, so the marker may stand below
    // them.
    if (!line.empty() && line.front() == '#') return changes;
    mend_characters(line, changes);
    // Taken after the characters are turned, so that the comparisons below see the text as it will
    // be written.
    const std::string kept = trimmed(line);
    ++script_lines_;
    if (script_lines_ == 1 && line != kept &&
        (kept == (kind_ == Kind::header ? game_marker : room_marker)) && kind_ != Kind::actions) {
      changes.push_back("blanks around the marker " + kept + " removed");
      line = kept;
      return changes;
    }
    if (kind_ == Kind::header) {
      // The third counted line of the header holds a room name; its other lines get no mend beyond
      // characters and marker.
      if (script_lines_ == 3) mend_name(line, "room", changes);
      return changes;
    }
    if (kind_ == Kind::room) {
      // The starting line falls through into the branch below and is itself mended there. In a
      // room without one the part stays top, and nothing after the marker gets more than its
      // characters mended.
      if (part_ == Part::top && kept == description_start) part_ = Part::description;
      if (part_ == Part::description) {
        mend_fixed(line, kept, description_start, changes);
        if (kept == description_end) {
          mend_fixed(line, kept, description_end, changes);
          part_ = Part::actions;
        } else if (line.size() > 3 && (directive_of(line) == Directive::go_on ||
                                       directive_of(line) == Directive::draw)) {
          mend_directive_name(line, changes);
        }
        // Other description lines keep their blanks, which belong to the text.
        return changes;
      }
      if (part_ == Part::top) return changes;
    }
    mend_fixed(line, kept, action_section, changes);
    mend_fixed(line, kept, timer_section, changes);
    mend_fixed(line, kept, end_line, changes);
    // Indentation goes first, because the label mend looks for its sign in column 1: "  @ DOOR "
    // can become "@ DOOR " here and then "@DOOR".
    mend_indent(line, changes);
    mend_label(line, changes);
    mend_statement_name(line, changes);
    return changes;
  }

 private:
  // Where in a room file the current line stands; it only moves forward, from top to description
  // to actions.
  enum class Part { top, description, actions };

  // A line that is a fixed line with blanks around it.
  static void mend_fixed(std::string& line, const std::string& kept, std::string_view fixed,
                         std::vector<std::string>& changes) {
    // Past this test the line is longer than its trimmed form, so it is not empty and front() may
    // be read.
    if (line == kept || kept != fixed) return;
    const bool before = is_blank(line.front());
    changes.push_back(std::string(before ? "blanks around " : "blanks after ") +
                      std::string(fixed) + " removed");
    line = kept;
  }

  // Blanks or tabs before a statement or a label: they must begin in column 1.
  static void mend_indent(std::string& line, std::vector<std::string>& changes) {
    const std::size_t start = indented_start(line);
    if (start == 0) return;
    // A view into the line itself, so the message has to be built before the erase.
    const std::string_view rest = std::string_view(line).substr(start);
    changes.push_back(blanks_named(line.substr(0, start)) + " before " +
                      std::string(rest.substr(0, rest.find(' '))) + " removed");
    line.erase(0, start);
  }

  // Blanks right after "@" or "&" and at the end of a label.
  static void mend_label(std::string& line, std::vector<std::string>& changes) {
    if (line.empty() || (line.front() != '@' && line.front() != '&')) return;
    const std::string label = line.substr(0, 1) + trimmed(line.substr(1));
    // A sign with nothing after it is left as it stands. Blanks inside a label survive: "& OPEN
    // DOOR " becomes "&OPEN DOOR".
    if (label == line || label.size() == 1) return;
    changes.push_back("blanks around the label " + label + " removed");
    line = label;
  }

  // A room or picture name with blanks around it, when the name without them exists.
  bool exists(std::string_view what, const std::string& name) const {
    // A picture counts as soon as the model has an entry for it, even one without a source, which
    // fix_game passes over.
    return what == "room" ? game_.rooms.count(name) != 0 : game_.pictures.count(name) != 0;
  }
  void mend_name(std::string& line, std::string_view what, std::vector<std::string>& changes,
                 std::size_t column = 1) {
    const std::string name = text_from_column(line, column);
    const std::string kept = trimmed(name);
    // Changes the name only when that turns a reference that leads nowhere into one that resolves.
    // With a room "HALL" and none called " HALL", the name " HALL" is mended; if both exist, or
    // neither, it stays.
    if (name == kept || kept.empty() || exists(what, name) || !exists(what, kept)) return;
    changes.push_back("blanks around the " + std::string(what) + " name " + kept + " removed");
    // Columns count from 1, so with column 6 the first five characters are kept and the trimmed
    // name follows them.
    line = line.substr(0, column - 1) + kept;
  }
  void mend_directive_name(std::string& line, std::vector<std::string>& changes) {
    // Dereferenced without a test, because mend calls this only for lines already recognized as a
    // go_on or draw directive.
    const DirectiveForm& form = *directive_form(line);
    mend_name(line, form.directive == Directive::go_on ? "room" : "picture", changes, form.column);
  }
  void mend_statement_name(std::string& line, std::vector<std::string>& changes) {
    const StatementForm* form = statement_form(line);
    if (form == nullptr) return;
    if (form->statement == Statement::go_to) mend_name(line, "room", changes, form->column);
    if (form->statement == Statement::load_drawing) {
      mend_name(line, "picture", changes, form->column);
    }
  }

  // UTF-8 text into code page 437 where it has every character.
  static void mend_characters(std::string& line, std::vector<std::string>& changes) {
    std::vector<char32_t> missing;
    std::string turned = cp437_from_utf8(line, missing);
    if (turned != line) {
      changes.push_back("UTF-8 characters turned into code page 437");
      line = std::move(turned);
    }
    if (!missing.empty()) {
      std::string names;
      for (const char32_t c : missing) {
        // Names each character once. A search by bytes is enough, since one UTF-8 character never
        // matches inside another.
        if (names.find(utf8_of(c)) != std::string::npos) continue;
        names += (names.empty() ? "" : " ") + utf8_of(c);
      }
      // This entry is added even when the line did not change, so a list of changes does not mean
      // that the bytes differ; fix_file compares them for that reason.
      changes.push_back("not turned, since code page 437 lacks them (write them another way): " +
                        names);
    }
  }

  static void mend_record(std::string& line, std::vector<std::string>& changes) {
    // Records of the right width are left alone, as are those that padding cannot mend, which
    // bring no message here.
    if (line.size() == segment_record_width || !record_can_be_padded(line)) return;
    std::string record = padded_record(line);
    changes.push_back("record " + line + " padded to " + record);
    line = std::move(record);
  }

  const GameModel& game_;
  Kind kind_;
  // Lines counted so far, blank ones included but not those starting with "#"; drawings do not use
  // it.
  int script_lines_ = 0;
  Part part_ = Part::top;
};

// Why the file must not be replaced: a link (replacing it would turn it into a copy of its
// target, and writing through it would change a file elsewhere), or a path through a linked
// folder. Empty when it may be.
std::string why_not_replaced(const fs::path& game_folder, const fs::path& relative) {
  // Tests every step below the game folder, the file itself included, but not the game folder,
  // which may be a link.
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

// Replaces the file whole through a scratch file of this program's own, which has the file's
// permissions from the start, so that a mend never makes a private file readable by others and
// two mends at once never take each other's scratch file.
bool replace_keeping_mode(const fs::path& file, std::string_view content) {
  // The suffix joins the file name, so "act.vor" gets "act.vor.fixing" in the same folder.
  fs::path scratch = file;
  scratch += ".fixing";
  return static_cast<bool>(replace_shared_file(file, scratch, content));
}

// The bytes with every mend made, and the changes said ("PATH:LINE: fixed: ...").
MendedText mend_bytes(const GameModel& game, const SourceFile& source, Kind kind,
                      const std::string& bytes) {
  const std::size_t cut = bytes.find(ctrl_z);
  const std::string text = bytes.substr(0, cut);
  const std::string rest = cut == std::string::npos ? std::string() : bytes.substr(cut);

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
    // CR LF is one line end and is not counted as mended; a lone CR or LF is. "a CR LF b LF c CR"
    // gives three lines and a count of 2.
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

  MendedText mended;
  std::vector<std::string>& changes = mended.changes;
  if (ends_mended > 0) {
    changes.push_back(source.shown + ": fixed: " + std::to_string(ends_mended) +
                      " line ends made CR LF");
  }
  LineMender mender{game, kind};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = source.shown + ":" + std::to_string(i + 1) + ": fixed: ";
    for (std::string& change : mender.mend(lines[i], i == 0)) changes.push_back(where + change);
  }
  // Runs from the end so that an erase does not shift the lines still to be visited, and each
  // message keeps the line number of the file as it was read.
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (kind != Kind::drawing || !trimmed(lines[i]).empty()) continue;
    // A text of nothing but a byte-order mark leaves one empty line without an end; it adds no
    // bytes, so no removal is reported.
    if (i + 1 == lines.size() && !ends_with_line_end && lines[i].empty()) continue;
    changes.push_back(source.shown + ":" + std::to_string(i + 1) +
                      ": fixed: blank line removed (a drawing reads it as a black point)");
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Brings the removals, added last and in reverse, in among the other changes. The count of line
  // ends has no line number and stays first; the stable sort keeps several changes to one line in
  // the order they were made.
  std::stable_sort(changes.begin() + (ends_mended > 0 ? 1 : 0), changes.end(), by_line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    mended.bytes += lines[i];
    // The last line gets an end only if the text had one, so a file that stops in mid-line still
    // does.
    if (i + 1 < lines.size() || ends_with_line_end) mended.bytes += line_end;
  }
  mended.bytes += rest;
  return mended;
}

Kind kind_of_file(const fs::path& relative) {
  // Compared with the whole relative path, so only the file directly in the game folder is the
  // header, not one of that name in a subfolder.
  if (relative == "int.vor") return Kind::header;
  if (relative == "act.vor") return Kind::actions;
  if (relative.extension() == ".gfx") return Kind::drawing;
  return Kind::room;
}

void fix_file(const GameModel& game, const SourceFile& source, FixResult& result) {
  GameFileRead read = read_game_file(game.folder, source.relative);
  if (!read) return;
  const MendedText mended = mend_bytes(game, source, kind_of_file(source.relative), *read.bytes);
  const std::vector<std::string>& changes = mended.changes;
  if (changes.empty()) return;
  // Asked only once there is something to report, so a linked file that needs no mend is not
  // mentioned. The changes worked out for it are dropped.
  if (const std::string why = why_not_replaced(game.folder, source.relative); !why.empty()) {
    result.not_fixed.push_back(Finding{source.shown, 0, Severity::warning, "not fixed: " + why});
    return;
  }
  // Only notes (characters code page 437 lacks, left as they are): the file stays untouched.
  if (mended.bytes == *read.bytes) {
    result.changes.insert(result.changes.end(), changes.begin(), changes.end());
    return;
  }
  // Changes are reported only after the replacement succeeded; on failure the file is listed
  // without them.
  if (!replace_keeping_mode(source.file, mended.bytes)) {
    result.failures.push_back(source.shown);
    return;
  }
  result.changes.insert(result.changes.end(), changes.begin(), changes.end());
}

}  // namespace

MendedText mend_file_text(const GameModel& game, const SourceFile& source,
                          const std::string& bytes) {
  return mend_bytes(game, source, kind_of_file(source.relative), bytes);
}

// The model is not updated along the way, so names are looked up among the rooms and pictures as
// they were loaded, whatever the order of the files.
FixResult fix_game(const GameModel& game) {
  FixResult result;
  if (game.header) fix_file(game, *game.header, result);
  if (game.actions) fix_file(game, game.actions->source, result);
  for (const auto& [name, room] : game.rooms) fix_file(game, room.source, result);
  for (const auto& [name, picture] : game.pictures) {
    if (picture) fix_file(game, *picture, result);
  }
  for (const GameEntry& entry : game.refused) {
    result.not_fixed.push_back(
        Finding{game.shown_path(entry.relative.string()), 0, Severity::warning,
                "not fixed: " + describe(entry.fault) + ", which --fix never reads nor writes"});
  }
  return result;
}

}  // namespace kovarn::author
