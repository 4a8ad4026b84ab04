// Working files held in memory and written through.
#include "files/line_file.h"

#include <utility>

#include "files/script_file.h"

namespace kovarn {

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  ScriptFile file = ScriptFile::from_text(text);
  std::string line;
  while (file.read_line(line)) lines.push_back(line);
  return lines;
}

LineFile::LineFile(std::filesystem::path file, std::filesystem::path scratch)
    : file_(std::move(file)), scratch_(std::move(scratch)) {}

void LineFile::set_text(std::string text) {
  text_ = std::move(text);
  lines_ = split_lines(text_);
}

FileResult LineFile::replace(std::string text) {
  FileResult written = replace_file(file_, scratch_, text, Durability::unflushed);
  if (written) set_text(std::move(text));
  return written;
}

FileResult LineFile::replace_if_changed(std::string text) {
  if (text == text_) return {};
  return replace(std::move(text));
}

FileResult LineFile::append(std::string_view text) {
  FileResult written = append_to_file(file_, text);
  if (written) set_text(text_ + std::string(text));
  return written;
}

void LineFile::remove() {
  remove_file(file_);
  set_text({});
}

}  // namespace kovarn
