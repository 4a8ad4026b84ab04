// A small working file of lines held in memory and written through to its file, which stays
// the record: every change is in the file before the call returns, and the memory follows only
// a change the file took. The lines are those the script file reader reads from the file's
// bytes (lines end at CR, a LF after it belongs to the line end).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_store.h"
#include "files/file_writes.h"

namespace kovarn {

class LineFile {
 public:
  // The file and the scratch file beside it that replacements are written through, in the
  // store that holds them. Nothing is read or written until the first change: the content
  // starts empty.
  LineFile(std::filesystem::path file, std::filesystem::path scratch,
           FileStore& store = disk_store());

  const std::filesystem::path& path() const { return file_; }
  // The file's bytes, and its lines.
  const std::string& text() const { return text_; }
  const std::vector<std::string>& lines() const { return lines_; }

  // Makes the file hold exactly text, through the scratch file. On failure nothing changed.
  FileResult replace(std::string text);
  // The same, but leaves the file alone when it already holds text.
  FileResult replace_if_changed(std::string text);
  // Appends text at the file's end, creating it when missing. On failure nothing changed.
  FileResult append(std::string_view text);
  // Deletes the file; the content is empty afterwards.
  void remove();

 private:
  void set_text(std::string text);

  std::filesystem::path file_;
  std::filesystem::path scratch_;
  FileStore* store_;
  std::string text_;
  std::vector<std::string> lines_;
};

// Each line of the text, without its line end, as the script file reader splits them.
std::vector<std::string> split_lines(std::string_view text);

// Lines that the script line reader does not pass over: those not beginning with "#".
inline bool is_script_line(std::string_view line) {
  return line.empty() || line.front() != '#';
}

}  // namespace kovarn
