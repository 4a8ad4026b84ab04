// The host that writes down a walkthrough of what is played.
#include "author/replay/recording.h"

#include <regex>

#include "interpreter/play_screen.h"

namespace kovarn::author {

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

void RecordingHost::show(const Screen& screen) {
  screen_ = &screen;
  rest_.show(screen);
}

std::string RecordingHost::poll_key() {
  std::string key = first_keys_left() ? take_first_key() : rest_.poll_key();
  if (!key.empty()) lines_.push_back("+");
  return key;
}

void RecordingHost::wait_key() {
  if (!first_keys_left()) rest_.wait_key();
}

std::string RecordingHost::read_key() {
  if (!in_line_) {
    end_answer();
    in_line_ = true;
  }
  return first_keys_left() ? take_first_key() : rest_.read_key();
}

void RecordingHost::transcript(std::string_view bytes) {
  rest_.transcript(bytes);
  if (answering_) answer_ += bytes;
}

void RecordingHost::typed_line(std::string_view line) {
  in_line_ = false;
  rest_.typed_line(line);
  lines_.push_back(line.empty() ? std::string(">") : "> " + std::string(line));
  ++commands_;
  answer_.clear();
  answering_ = true;
}

std::string RecordingHost::walkthrough(const std::string& heading, int status) {
  end_answer();
  std::string text = "# " + heading + "\r\n";
  for (const std::string& line : lines_) text += line + "\r\n";
  text += "exit " + std::to_string(status) + "\r\n";
  return text;
}

std::string RecordingHost::take_first_key() {
  const char c = first_keys_[next_first_++];
  return c == '\r' ? "\r" : std::string(1, c);
}

// Every line of the answer that is not blank and not a piece of the status line (the game's
// prompt, the last line, is not finished yet); then the status line, when a game shows one and
// it is not the one written last: at each room change and each change of the score.
void RecordingHost::end_answer() {
  if (!answering_) return;
  answering_ = false;
  const std::string row = screen_ != nullptr ? screen_->row_text(status_row) : std::string();
  const std::size_t bar = row.rfind('|');
  const std::string title = bar == std::string::npos ? std::string() : trimmed(row.substr(0, bar));
  static const std::regex score(R"(^\|\s*-?[0-9]+/-?[0-9]+$)");
  std::size_t start = 0;
  for (std::size_t end = answer_.find('\n'); end != std::string::npos;
       start = end + 1, end = answer_.find('\n', start)) {
    const std::string line = trimmed(std::string_view(answer_).substr(start, end - start));
    if (line.empty() || std::regex_match(line, score)) continue;
    lines_.push_back("= " + line);
  }
  if (bar != std::string::npos && std::regex_match(trimmed(row.substr(bar)), score)) {
    std::string status = "status " + title + " " + trimmed(row.substr(bar + 1));
    if (status != last_status_) lines_.push_back(status);
    last_status_ = std::move(status);
  }
}

}  // namespace kovarn::author
