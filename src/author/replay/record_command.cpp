// kovarn-author record GAME OUT.txt: plays the game in the terminal as kovarn-run does, in a
// fresh copy of it, and writes what was played as a walkthrough: each typed line and key, and
// after each command every line of its answer, and the status line whenever it changed, as
// checks.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "author/model/commands.h"
#include "author/model/welcome.h"
#include "author/replay/play_folder.h"
#include "console/console.h"
#include "console/program_end.h"
#include "files/file_writes.h"
#include "files/folders.h"
#include "hosts/stream/stream_host.h"
#include "interpreter/kovarn.h"
#include "interpreter/play_screen.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The stream front end with the walkthrough written down beside it: the game's name is typed
// first, as if the player had.
class RecordingHost : public Host {
 public:
  RecordingHost(StreamHost& stream, std::string first_keys)
      : stream_(stream), first_keys_(std::move(first_keys)) {}

  void show(const Screen& screen) override {
    screen_ = &screen;
    stream_.show(screen);
  }
  std::string poll_key() override {
    std::string key = first_keys_left() ? take_first_key() : stream_.poll_key();
    if (!key.empty()) lines_.push_back("+");
    return key;
  }
  void wait_key() override {
    if (!first_keys_left()) stream_.wait_key();
  }
  std::string read_key() override {
    if (!in_line_) {
      end_answer();
      in_line_ = true;
    }
    std::string key = first_keys_left() ? take_first_key() : stream_.read_key();
    if (key == "\r") {
      in_line_ = false;
      line_pending_ = true;
    }
    return key;
  }
  void beep() override { stream_.beep(); }
  void transcript(std::string_view bytes) override {
    stream_.transcript(bytes);
    if (line_pending_) {
      line_pending_ = false;
      lines_.push_back(bytes.empty() ? std::string(">") : "> " + std::string(bytes));
      answer_.clear();
      answering_ = true;
      return;
    }
    if (answering_) answer_ += bytes;
  }

  // The run ended with status: the last answer's checks and the exit line.
  std::string walkthrough(const std::string& game, int status) {
    end_answer();
    std::string text =
        "# Recorded by kovarn-author record " + game + "; replay it with kovarn-author test.\n";
    for (const std::string& line : lines_) text += line + "\n";
    text += "exit " + std::to_string(status) + "\n";
    return text;
  }

 private:
  bool first_keys_left() const { return next_first_ < first_keys_.size(); }
  std::string take_first_key() {
    const char c = first_keys_[next_first_++];
    return c == '\r' ? "\r" : std::string(1, c);
  }

  // Every line of the answer that is not blank and not a piece of the status line (the
  // game's prompt, the last line, is not finished yet); then the status line, when a game shows
  // one and it is not the one written last: at each room change and each change of the score.
  void end_answer() {
    if (!answering_) return;
    answering_ = false;
    const std::string row = screen_ != nullptr ? screen_->row_text(status_row) : std::string();
    const std::size_t bar = row.rfind('|');
    const std::string title =
        bar == std::string::npos ? std::string() : trimmed(row.substr(0, bar));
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

  StreamHost& stream_;
  std::string first_keys_;
  std::size_t next_first_ = 0;
  const Screen* screen_ = nullptr;
  std::vector<std::string> lines_;
  std::string answer_;
  std::string last_status_;
  bool answering_ = false;
  bool in_line_ = false;
  bool line_pending_ = false;
};

struct RecordOptions {
  std::string game;
  std::string out;
  std::string welcome;
};

int run_record(const RecordOptions& options) {
  if (require_game_folder("record", options.game)) return 1;
  const fs::path game = game_folder_path(options.game);
  WelcomeChooser chooser(options.welcome);
  std::string problem;
  const fs::path welcome = chooser.picture_for(game, problem);
  if (welcome.empty()) {
    std::cerr << "kovarn-author record: " << problem << "\n";
    return 1;
  }
  const std::string name = game.filename().string();
  std::unique_ptr<PlayFolder> folder = PlayFolder::make(game, welcome, "kovarn-record-", problem);
  if (!folder) {
    std::cerr << "kovarn-author record: " << problem << "\n";
    return 1;
  }
  StreamHost stream;
  RecordingHost host(stream, name + "\r");
  int status = 0;
  auto console = std::make_unique<Console>(host);
  try {
    run_kovarn(*console, folder->root(), nullptr, folder->files());
  } catch (const ProgramEnd& end) {
    status = static_cast<int>(end.status);
  }
  // The last answer is read from the screen, so the walkthrough is made while it is there.
  const std::string walkthrough = host.walkthrough(name, status);
  console.reset();
  stream.flush();
  folder.reset();
  const fs::path out = options.out;
  fs::path scratch = out;
  scratch += ".part";
  if (!replace_file(out, scratch, walkthrough)) {
    std::cerr << "kovarn-author record: cannot write " << options.out << "\n";
    return 1;
  }
  if (status == static_cast<int>(ExitStatus::input_ended)) {
    std::cerr << "kovarn-author record: the input ended, so the walkthrough ends with exit 3; "
                 "end a recording with QUIT for exit 0\n";
  }
  return 0;
}

}  // namespace

Subcommand add_record_command(CLI::App& app) {
  auto options = std::make_shared<RecordOptions>();
  CLI::App* record = app.add_subcommand(
      "record",
      "Plays the game as kovarn-run does (keys from standard input) in a fresh folder of "
      "its own and writes what was played as a walkthrough for test");
  record->add_option("GAME", options->game, "the game folder")->required();
  record->add_option("OUT", options->out, "the walkthrough to write (OUT.txt)")->required();
  record->add_option("--welcome", options->welcome,
                     "the welcome picture to play with (default: welcome2.gfx beside the game, "
                     "else the installed one, else the one built into kovarn-author)");
  return {record, [options] { return run_record(*options); }};
}

}  // namespace kovarn::author
