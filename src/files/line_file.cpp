// Working files held in memory and written through.
#include "files/line_file.h"

#include <utility>

#include "files/script_file.h"

namespace kovarn {

// Holds a file's text and lines in memory: replace and append write to the store first and call
// set_text only on success, so a failed write leaves both as they were. split_lines uses the same
// reader, so loose text splits alike.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  ScriptFile file = ScriptFile::from_text(text);
  std::string line;
  while (file.read_line(line)) lines.push_back(line);
  return lines;
}

LineFile::LineFile(std::filesystem::path file, std::filesystem::path scratch, FileStore& store)
    : file_(std::move(file)), scratch_(std::move(scratch)), store_(&store) {}

void LineFile::set_text(std::string text) {
  text_ = std::move(text);
  // The lines' strings are kept and refilled: the inventory and timers change at most commands.
  ScriptFile file = ScriptFile::from_text(text_);
  std::size_t count = 0;
  // A slot is there before each read, and the failing read's slot is cut off below: two lines read
  // into an empty lines_ grow it to three, then resize(2).
  for (;; ++count) {
    if (count == lines_.size()) lines_.emplace_back();
    if (!file.read_line(lines_[count])) break;
  }
  lines_.resize(count);
}

FileResult LineFile::replace(std::string text) {
  FileResult written = store_->replace(file_, scratch_, text, Durability::unflushed);
  if (written) set_text(std::move(text));
  return written;
}

FileResult LineFile::replace_if_changed(std::string text) {
  if (text == text_) return {};
  return replace(std::move(text));
}

FileResult LineFile::append(std::string_view text) {
  FileResult written = store_->append(file_, text);
  // All the text is split again, as the addition may continue the last line: "a" and then "b\r"
  // give one line, "ab".
  if (written) set_text(text_ + std::string(text));
  return written;
}

void LineFile::remove() {
  store_->remove(file_);
  set_text({});
}

}  // namespace kovarn
