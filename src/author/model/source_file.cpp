// Loading a game file through the interpreter's script reader, with editor line numbers.
#include "author/model/source_file.h"

#include <algorithm>

#include "files/script_file.h"

namespace kovarn::author {

namespace {

constexpr char ctrl_z = 26;

// Counts the kinds of line end and finds a Ctrl-Z, in the bytes as written.
void scan_bytes(const std::string& bytes, SourceFile& source) {
  int line = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == ctrl_z && source.ctrl_z_line == 0) {
      source.ctrl_z_line = line;
      source.text_after_ctrl_z = std::any_of(
          bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1, bytes.end(), [](char after) {
            return after != ' ' && after != '\t' && after != '\r' && after != '\n' &&
                   after != ctrl_z && after != '\0';
          });
      return;  // nothing after it is ever read
    }
    if (c == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++source.crlf_ends;
        ++i;
      } else {
        ++source.cr_ends;
      }
      ++line;
    } else if (c == '\n') {
      if (source.lf_ends++ == 0) source.first_lf_line = line;
      ++line;
    }
  }
}

}  // namespace

std::size_t SourceFile::script_line(std::size_t index) const {
  while (index < lines.size() && lines[index].comment()) ++index;
  return index;
}

SourceRead load_source(const std::filesystem::path& game_folder,
                       const std::filesystem::path& relative, std::string shown,
                       const std::string* held) {
  GameFileRead bytes;
  if (held != nullptr) {
    // Nothing is opened: the rule is applied to what stands there, a file not yet saved is
    // taken as the editor holds it.
    bytes.fault = game_entry_fault(game_folder, relative);
    if (bytes.fault == EntryFault::missing) bytes.fault = EntryFault::none;
    if (bytes.fault == EntryFault::none && held->size() > game_file_size_limit) {
      bytes.fault = EntryFault::too_large;
    }
    if (bytes.fault == EntryFault::none) bytes.bytes = *held;
  } else {
    bytes = read_game_file(game_folder, relative);
  }
  if (!bytes) return {std::nullopt, bytes.fault};
  ScriptFile script = ScriptFile::from_text(*bytes.bytes);
  SourceFile source;
  source.file = game_folder / relative;
  source.relative = relative;
  source.shown = std::move(shown);
  scan_bytes(*bytes.bytes, source);
  int number = 1;
  std::string text;
  while (script.read_line(text)) {
    source.lines.push_back(SourceLine{text, number});
    number += 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  return {std::move(source), EntryFault::none};
}

}  // namespace kovarn::author
