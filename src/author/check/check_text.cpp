// The text of every game file: its line ends, a Ctrl-Z that cuts it short, a byte-order mark,
// and characters that kovarn's font (code page 437) shows otherwise than the author meant.
#include "author/check/checks.h"
#include "author/model/characters.h"
#include "author/model/wording.h"
#include "console/cp437.h"

namespace kovarn::author {

namespace {

// What a byte-order mark does to the first line of each kind of file.
enum class FileKind { header, actions, room, picture };

std::string bom_effect(FileKind kind) {
  switch (kind) {
    case FileKind::header:
      return "so the first line is not the marker [KOVARN] and kovarn answers \"Game not "
             "recognized.\"";
    case FileKind::room:
      return "so the first line is not the room marker [KOVARN ROOM] and the room cannot be "
             "entered";
    case FileKind::actions:
      return "so the first line is neither a comment nor the label it looks like";
    case FileKind::picture:
      return "so the first record is misread";
  }
  return {};
}

// A byte-order mark: invisible in the author's editor, three characters for kovarn in front of
// the first line. Everything that goes wrong with that line follows from it.
void check_byte_order_mark(const SourceFile& file, FileKind kind, const std::string& cause,
                           FindingList& findings) {
  if (file.lines.empty() || file.lines.front().text.rfind(byte_order_mark, 0) != 0) return;
  findings.add_cause(
      cause, finding_at(file, 0, Severity::error,
                        "the file begins with a byte-order mark (the bytes EF BB BF, which the "
                        "editor hides): kovarn shows them as \"" +
                            as_cp437_shows(byte_order_mark) + "\" in front of the first line, " +
                            bom_effect(kind) +
                            "; save the file without a byte-order mark (check --fix removes it)"));
}

// The ASCII an author can write for a character code page 437 lacks.
std::string ascii_for(char32_t c) {
  switch (c) {
    case 0x2018:
    case 0x2019:
      return "a plain apostrophe (')";
    case 0x201C:
    case 0x201D:
      return "a plain double quote (\")";
    case 0x2013:
    case 0x2014:
      return "a hyphen (-)";
    case 0x2026:
      return "three full stops (...)";
    default:
      return {};
  }
}

// The word around the bytes at [at, at + length): what the author sees, to name the place.
std::string word_around(std::string_view line, std::size_t at, std::size_t length) {
  std::size_t start = at, end = at + length;
  while (start > 0 && line[start - 1] != ' ' && at - start < 20) --start;
  while (end < line.size() && line[end] != ' ' && end - at < 20) ++end;
  return std::string(line.substr(start, end - start));
}

// UTF-8 sequences (an error: they show as other characters) and other bytes above 127 that
// code page 437 shows as boxes or Greek signs (a warning: perhaps another 8-bit encoding).
void check_characters(const SourceFile& file, FindingList& findings) {
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const SourceLine& source_line = file.lines[i];
    if (source_line.comment()) continue;
    const std::string& line = source_line.text;
    std::size_t at = i == 0 && line.rfind(byte_order_mark, 0) == 0 ? byte_order_mark.size() : 0;
    bool utf8_found = false, other_found = false;
    for (; at < line.size(); ++at) {
      const auto byte = static_cast<unsigned char>(line[at]);
      if (byte < 0x80) continue;
      if (const std::optional<Utf8Sequence> sequence = utf8_sequence_at(line, at)) {
        if (!utf8_found) {
          utf8_found = true;
          const std::string bytes = line.substr(at, sequence->length);
          const int cp437 = cp437_byte(sequence->character);
          const std::string mend =
              cp437 >= 0x80
                  ? "save the file in code page 437 (check --fix turns it into the byte that "
                    "shows " +
                        utf8_of(sequence->character) + ")"
                  : "code page 437 has no " + utf8_of(sequence->character) + ": write " +
                        (ascii_for(sequence->character).empty()
                             ? std::string("it another way")
                             : ascii_for(sequence->character) + " instead");
          Finding finding = finding_at(
              file, i, Severity::error,
              in_quotes(word_around(line, at, sequence->length)) +
                  " is saved as UTF-8: kovarn's font shows one character a byte, so the " +
                  std::to_string(sequence->length) + " bytes of " + utf8_of(sequence->character) +
                  " show as \"" + as_cp437_shows(bytes) + "\"; " + mend);
          finding.column = static_cast<int>(at + 1);
          findings.add(std::move(finding));
        }
        at += sequence->length - 1;
        continue;
      }
      if (cp437_text_byte(byte) || other_found) continue;
      other_found = true;
      static constexpr char hex[] = "0123456789ABCDEF";
      const std::string code = {hex[byte >> 4], hex[byte & 15]};
      Finding finding = finding_at(
          file, i, Severity::warning,
          "the byte " + code + " shows as " + as_cp437_shows(line.substr(at, 1)) +
              " in code page 437, a box or sign rather than a letter; if the file was saved in "
              "Latin-1 or Windows-1252 it was meant as " +
              utf8_of(byte) + ": save the file in code page 437");
      finding.column = static_cast<int>(at + 1);
      findings.add(std::move(finding));
    }
  }
}

// Line ends and Ctrl-Z. An LF-only file is one line for kovarn: that is the cause of whatever
// else looks wrong in it.
void check_line_ends(const SourceFile& file, std::string_view what, FindingList& findings) {
  if (file.lf_only()) {
    findings.add_cause(
        file.shown,
        finding_at(file, 0, Severity::error,
                   "LF-only line ends: kovarn ends lines at CR, so it reads this whole file as "
                   "one line" +
                       std::string(what) + "; save it with CR LF line ends (check --fix does)"));
    return;
  }
  if (file.lf_ends > 0) {
    findings.add({file.shown, file.first_lf_line, Severity::error,
                  "this line ends with a LF alone: kovarn joins it to the next line (a LF alone "
                  "ends " +
                      counted(static_cast<std::size_t>(file.lf_ends), "line") +
                      " of the file); use CR LF line ends (check --fix does)"});
  }
  if (file.text_after_ctrl_z) {
    findings.add({file.shown, file.ctrl_z_line, Severity::error,
                  "a Ctrl-Z (byte 26) ends the file here for kovarn: nothing after it is ever "
                  "read"});
  }
}

}  // namespace

void check_text(const GameModel& game, const GameFacts&, FindingList& findings) {
  const std::string& name = game.name;
  if (game.header) {
    check_line_ends(*game.header,
                    " (a header after a comment line gives \"Game " + name +
                        " not found.\", any other \"Game not recognized.\")",
                    findings);
    if (read_as_lines(*game.header)) {
      check_byte_order_mark(*game.header, FileKind::header, game.header->shown, findings);
      check_characters(*game.header, findings);
    }
  }
  if (game.actions) {
    check_line_ends(game.actions->source, " (no command of act.vor is ever found)", findings);
    if (game.actions->readable) {
      check_byte_order_mark(game.actions->source, FileKind::actions, game.actions->source.shown,
                            findings);
      check_characters(game.actions->source, findings);
    }
  }
  for (const auto& [room_name, room] : game.rooms) {
    check_line_ends(room.source, " (kovarn ends with \"Room " + room_name + " not found.\")",
                    findings);
    if (room.readable) {
      check_byte_order_mark(room.source, FileKind::room, unrecognized_room(room_name), findings);
      check_characters(room.source, findings);
    }
  }
  for (const auto& [picture_name, picture] : game.pictures) {
    if (!picture) continue;
    check_line_ends(*picture, " and draws it as one garbled record", findings);
    if (read_as_lines(*picture)) {
      check_byte_order_mark(*picture, FileKind::picture, picture->shown, findings);
    }
  }
}

}  // namespace kovarn::author
