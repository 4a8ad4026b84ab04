// Saving a page's commands as a walkthrough.
#include "author/serve/walkthrough_save.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "author/model/welcome.h"
#include "author/replay/play_folder.h"
#include "author/replay/recording.h"
#include "author/serve/request_rules.h"
#include "console/console.h"
#include "console/program_end.h"
#include "files/file_writes.h"
#include "files/folders.h"
#include "interpreter/kovarn.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// The commands one a line, as the page typed them; none holds a control byte, as none typed
// into the command field does.
bool command_lines(std::string_view text, std::vector<std::string>& lines, std::string& problem) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts, and a final newline adds no command: "look\n"
    // gives one command, "look\n\nwait" three, the middle one empty.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Takes off the carriage return of a CRLF ending, which the control character check would
    // otherwise refuse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cast keeps bytes from 128 up out of the range below 32 where char is signed, so accented
    // letters or UTF-8 text pass.
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
      problem = "command " + std::to_string(lines.size() + 1) + " holds a control character";
      return false;
    }
    lines.emplace_back(line);
    start = end + 1;
  }
  if (lines.empty()) problem = "no commands to save";
  return !lines.empty();
}

// The page's way of playing: each command typed at the game's prompt in turn, every "Press any
// key..." answered with a key, as the page's replay does; when the commands are used up the run
// ends (exit 3).
class PageCommands : public Host {
 public:
  explicit PageCommands(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void show(const Screen&) override {}
  std::string poll_key() override {
    // wait_key only sets the flag; the next poll returns one space and clears it, so a wait is
    // answered by a single key and other polls find none.
    if (!pressing_) return {};
    pressing_ = false;
    return " ";
  }
  void wait_key() override {
    // A game that asks for keys without end would never let the run end.
    if (++presses_in_a_row_ > 10000) throw ProgramEnd{ExitStatus::input_ended};
    pressing_ = true;
  }
  std::string read_key() override {
    // Taking a key of a command restarts the count, so the limit applies to waits with no typed
    // key between them: 10000 pass and the next one ends the run.
    presses_in_a_row_ = 0;
    if (line_ >= lines_.size()) throw ProgramEnd{ExitStatus::input_ended};
    const std::string& line = lines_[line_];
    // The end of a line is sent as Enter: "go" takes three calls, "g", "o" and "\r", and an empty
    // command is "\r" alone.
    if (at_ == line.size()) {
      ++line_;
      at_ = 0;
      return "\r";
    }
    return std::string(1, line[at_++]);
  }
  void beep() override {}

 private:
  std::vector<std::string> lines_;
  std::size_t line_ = 0, at_ = 0;
  bool pressing_ = false;
  int presses_in_a_row_ = 0;
};

}  // namespace

WalkthroughSaved save_walkthrough(const fs::path& game, const std::string& name,
                                  std::string_view commands, bool replace) {
  // This has to come before the name is joined to a path: a name that passes holds no dot or
  // slash, so the file stays directly in tests/.
  if (!is_walkthrough_name(name)) {
    return {400, "a walkthrough's name is 1 to 64 letters, digits, - and _ (not - first)"};
  }
  std::vector<std::string> lines;
  std::string problem;
  if (!command_lines(commands, lines, problem)) return {400, problem};
  const fs::path tests = game / "tests";
  const fs::path out = tests / (name + ".txt");
  // Checked whatever replace says: a folder of that name is refused even when replacing is
  // allowed. Both conflicts are found before the game is played.
  if (!is_regular_or_missing(out)) return {409, "tests/" + name + ".txt is not a file"};
  if (entry_exists(out) && !replace) return {409, "tests/" + name + ".txt is there already"};

  WelcomeChooser chooser{fs::path()};
  const fs::path welcome = chooser.picture_for(game, problem);
  if (welcome.empty()) return {500, problem};
  std::unique_ptr<PlayFolder> folder = PlayFolder::make(game, welcome, "kovarn-serve-", problem);
  if (!folder) return {500, problem};
  PageCommands typed(std::move(lines));
  RecordingHost host(typed, folder->name() + "\r");
  int status = 0;
  std::string walkthrough;
  {
    auto console = std::make_unique<Console>(host);
    try {
      run_kovarn(*console, folder->root(), nullptr, folder->files());
    } catch (const ProgramEnd& ended) {
      // ProgramEnd is an expected way for a run to stop, including when the commands are used up,
      // so it still yields a walkthrough. A run that simply returns keeps status 0, and other
      // standard exceptions give up before anything is written to the game folder.
      status = static_cast<int>(ended.status);
    } catch (const std::exception& failure) {
      return {500, std::string("the game failed: ") + failure.what()};
    }
    walkthrough = host.walkthrough(
        "Played on the page of kovarn-author serve; replay it with kovarn-author test." +
            std::string(status == static_cast<int>(ExitStatus::input_ended)
                            ? "\r\n# The commands end here, and the run with them (exit 3)."
                            : ""),
        status);
  }
  std::error_code error;
  // The folder is made only after the play has succeeded, so a failed run leaves no empty tests/
  // behind. The check that follows looks at the result on the disk, which also catches a plain
  // file named tests.
  if (!entry_exists(tests)) make_folder(tests);
  if (!fs::is_directory(tests, error)) return {500, "cannot make the folder " + tests.string()};
  // For the name intro this is tests/.intro.txt.part; its extension is .part, so the test
  // command's search for *.txt passes over one left there.
  fs::path scratch = tests / ("." + name + ".txt.part");
  const FileResult wrote = replace_file(out, scratch, walkthrough);
  if (!wrote) return {500, "cannot write " + out.string() + ": " + wrote.reason()};
  return {201, "tests/" + name + ".txt"};
}

}  // namespace kovarn::author
