// kovarn-author record GAME OUT.txt: plays the game in the terminal as kovarn-run does, in a
// fresh copy of it, and writes what was played as a walkthrough: each typed line and key, and
// after each command every line of its answer, and the status line whenever it changed, as
// checks. At a terminal it plays as the window does: a line is typed with the terminal's own
// editing and shown once, and one key ends "Press any key...".
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "author/model/commands.h"
#include "author/model/welcome.h"
#include "author/replay/play_folder.h"
#include "author/replay/recording.h"
#include "console/console.h"
#include "console/program_end.h"
#include "files/file_writes.h"
#include "files/folders.h"
#include "hosts/stream/stream_host.h"
#include "interpreter/kovarn.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Standard input as a terminal: lines typed with the terminal's echo and editing, single keys
// taken as they are pressed, without echo (Ctrl+C among them, as the byte kovarn reads as
// Break). The terminal's own settings come back when this ends.
class Terminal {
 public:
  Terminal() : at_terminal_(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0) {}
  ~Terminal() {
    if (at_terminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool at_terminal() const { return at_terminal_; }
  void lines() { set(false); }
  void keys() { set(true); }

 private:
  void set(bool keys) {
    if (!at_terminal_ || keys == keys_) return;
    keys_ = keys;
    termios mode = saved_;
    if (keys) {
      mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
      mode.c_cc[VMIN] = 1;
      mode.c_cc[VTIME] = 0;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }

  termios saved_{};
  bool at_terminal_;
  bool keys_ = false;
};

// The stream front end at a terminal: the terminal switched to single keys while a key is
// wanted and to its own line editing while a line is typed, and a line that the terminal has
// already shown as it was typed not written again.
class TerminalHost : public Host {
 public:
  TerminalHost(StreamHost& stream, Terminal& terminal) : stream_(stream), terminal_(terminal) {}

  void show(const Screen& screen) override { stream_.show(screen); }
  std::string poll_key() override {
    terminal_.keys();
    return stream_.poll_key();
  }
  void wait_key() override {
    terminal_.keys();
    stream_.wait_key();
  }
  std::string read_key() override {
    terminal_.lines();
    typed_by_player_ = true;
    return stream_.read_key();
  }
  void beep() override { stream_.beep(); }
  void transcript(std::string_view bytes) override { stream_.transcript(bytes); }
  void typed_line(std::string_view line) override {
    if (!(typed_by_player_ && terminal_.at_terminal())) stream_.typed_line(line);
    typed_by_player_ = false;
  }

 private:
  StreamHost& stream_;
  Terminal& terminal_;
  bool typed_by_player_ = false;  // the line being typed came from standard input
};

struct RecordOptions {
  std::string game;
  std::string out;
  std::string welcome;
};

// The test command that replays the walkthrough: test finds the game itself when the
// walkthrough lies in its tests/ folder.
std::string replay_command(const fs::path& game, const fs::path& walkthrough) {
  std::error_code error;
  const fs::path folder = fs::absolute(walkthrough, error).parent_path();
  const bool in_tests =
      folder.filename() == "tests" && fs::equivalent(folder.parent_path(), game, error);
  return "kovarn-author test " + (in_tests ? "" : "--game " + game.string() + " ") +
         walkthrough.string();
}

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
  int status = 0;
  std::string walkthrough;
  int commands = 0;
  {
    Terminal terminal;
    TerminalHost at_terminal(stream, terminal);
    RecordingHost host(at_terminal, name + "\r");
    auto console = std::make_unique<Console>(host);
    try {
      run_kovarn(*console, folder->root(), nullptr, folder->files());
    } catch (const ProgramEnd& end) {
      status = static_cast<int>(end.status);
    }
    // The last answer is read from the screen, so the walkthrough is made while it is there.
    walkthrough = host.walkthrough(
        "Recorded by kovarn-author record " + name + "; replay it with kovarn-author test.",
        status);
    commands = host.commands();
    console.reset();
    stream.flush();
  }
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
  std::cout << "\nWrote " << options.out << " (" << commands
            << (commands == 1 ? " line typed" : " lines typed") << ", ending with exit " << status
            << "); replay it with: " << replay_command(game, out) << "\n";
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
