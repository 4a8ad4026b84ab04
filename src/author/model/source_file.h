// A game file as kovarn-author sees it: its lines exactly as the interpreter's script reader
// splits them, each with the line number an editor shows, and the facts about its bytes that
// the reader hides (line ends, a Ctrl-Z that cuts the file short). Game files are read by the
// folder rule: never through a link out of the game folder, never a FIFO, device or socket,
// never over the size limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/game_folder.h"

namespace kovarn::author {

struct SourceLine {
  std::string text;  // as read_line gives it: up to the CR, NUL bytes dropped
  int number = 0;    // the line in an editor, counting CR LF, a lone LF and a lone CR each once
  bool comment() const { return !text.empty() && text.front() == '#'; }
};

struct SourceFile {
  std::filesystem::path file;      // where it is on disk
  std::filesystem::path relative;  // below the game folder
  std::string shown;               // how findings name it
  std::vector<SourceLine> lines;
  int crlf_ends = 0;
  int lf_ends = 0;                 // LF without a CR before it: an ordinary character for kovarn
  int first_lf_line = 0;           // the editor line of the first of those
  int cr_ends = 0;                 // CR without a LF after it: a line end for kovarn
  int ctrl_z_line = 0;             // the editor line of the first Ctrl-Z, 0 without one
  bool text_after_ctrl_z = false;  // something other than blanks and line ends follows it

  // No CR anywhere but a LF: kovarn reads the whole file as one line.
  bool lf_only() const { return crlf_ends == 0 && cr_ends == 0 && lf_ends > 0; }
  // The index of the first script line (not a comment) at or after index; lines.size() if none.
  std::size_t script_line(std::size_t index) const;
};

// A game file read, or what stood in its way.
struct SourceRead {
  std::optional<SourceFile> source;
  EntryFault fault = EntryFault::none;
};

// Reads the file at relative below the game folder by the folder rule. With held (the text an
// editor holds for it), those bytes are read instead of the disk's, by the same rule: a file
// the rule refuses stays refused whatever the editor holds.
SourceRead load_source(const std::filesystem::path& game_folder,
                       const std::filesystem::path& relative, std::string shown,
                       const std::string* held = nullptr);

}  // namespace kovarn::author
