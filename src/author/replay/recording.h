// Playing a game while writing down a walkthrough of what was played: each typed line and key,
// and after each command every line of its answer, and the status line whenever it changed, as
// checks. Keys given beforehand are played first (the game's name, or a page's commands), then
// those of the host it wraps. record plays it on the terminal, serve on the commands of a page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/screen.h"

namespace kovarn::author {

class RecordingHost : public Host {
 public:
  RecordingHost(Host& rest, std::string first_keys)
      : rest_(rest), first_keys_(std::move(first_keys)) {}

  void show(const Screen& screen) override;
  std::string poll_key() override;
  void wait_key() override;
  std::string read_key() override;
  void beep() override { rest_.beep(); }
  void transcript(std::string_view bytes) override;
  void typed_line(std::string_view line) override;

  // The run ended with status: the heading as a comment, then the keys and checks, the last
  // answer's included (read from the screen, so while the game's console is still there), and
  // the exit line.
  // Every line ends in CR LF, as the game's own files do.
  std::string walkthrough(const std::string& heading, int status);
  // The lines typed so far, the game's name among them.
  int commands() const { return commands_; }

 private:
  bool first_keys_left() const { return next_first_ < first_keys_.size(); }
  std::string take_first_key();
  void end_answer();

  Host& rest_;
  std::string first_keys_;
  std::size_t next_first_ = 0;
  const Screen* screen_ = nullptr;
  std::vector<std::string> lines_;
  std::string answer_;
  std::string last_status_;
  bool answering_ = false;
  bool in_line_ = false;
  int commands_ = 0;
};

}  // namespace kovarn::author
