// Saving a page's commands as a walkthrough.
#include "author/serve/walkthrough_save.h"

#include <memory>

#include "author/model/welcome.h"
#include "author/replay/play_folder.h"
#include "author/replay/recording.h"
#include "author/replay/walkthrough.h"
#include "author/serve/request_rules.h"
#include "console/console.h"
#include "console/program_end.h"
#include "files/file_writes.h"
#include "files/folders.h"
#include "interpreter/kovarn.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// The commands as one run of keys, when they are only typed lines and key presses.
bool commands_as_keys(std::string_view commands, std::string& keys, std::string& problem) {
  // The run ends where the commands end.
  const Walkthrough walk = parse_walkthrough(std::string(commands) + "\nexit 3\n", "the commands");
  if (!walk.errors.empty()) {
    problem = "line " + std::to_string(walk.errors.front().line) +
              " of the commands: " + walk.errors.front().message;
    return false;
  }
  if (walk.runs.size() != 1) {
    problem = "the commands hold more than one run";
    return false;
  }
  if (walk.runs.front().keys.empty()) {
    problem = "no commands to save";
    return false;
  }
  for (const WalkStep& step : walk.runs.front().steps) {
    if (!step.checks.empty()) {
      problem = "the commands hold a check on line " + std::to_string(step.checks.front().line);
      return false;
    }
  }
  keys = walk.runs.front().keys;
  return true;
}

// A host with no keys left: the run ends where the page's commands end.
class EndOfCommands : public Host {
 public:
  void show(const Screen&) override {}
  std::string poll_key() override { return {}; }
  void wait_key() override { throw ProgramEnd{ExitStatus::input_ended}; }
  std::string read_key() override { throw ProgramEnd{ExitStatus::input_ended}; }
  void beep() override {}
};

}  // namespace

WalkthroughSaved save_walkthrough(const fs::path& game, const std::string& name,
                                  std::string_view commands, bool replace) {
  if (!is_walkthrough_name(name)) {
    return {400, "a walkthrough's name is 1 to 64 letters, digits, - and _ (not - first)"};
  }
  std::string keys, problem;
  if (!commands_as_keys(commands, keys, problem)) return {400, problem};
  const fs::path tests = game / "tests";
  const fs::path out = tests / (name + ".txt");
  if (!is_regular_or_missing(out)) return {409, "tests/" + name + ".txt is not a file"};
  if (entry_exists(out) && !replace) return {409, "tests/" + name + ".txt is there already"};

  WelcomeChooser chooser{fs::path()};
  const fs::path welcome = chooser.picture_for(game, problem);
  if (welcome.empty()) return {500, problem};
  std::unique_ptr<PlayFolder> folder = PlayFolder::make(game, welcome, "kovarn-serve-", problem);
  if (!folder) return {500, problem};
  EndOfCommands end;
  RecordingHost host(end, keys);
  int status = 0;
  std::string walkthrough;
  {
    auto console = std::make_unique<Console>(host);
    try {
      run_kovarn(*console, folder->root(), nullptr, folder->files());
    } catch (const ProgramEnd& ended) {
      status = static_cast<int>(ended.status);
    } catch (const std::exception& failure) {
      return {500, std::string("the game failed: ") + failure.what()};
    }
    walkthrough = host.walkthrough(
        "Played on the page of kovarn-author serve; replay it with kovarn-author test." +
            std::string(status == static_cast<int>(ExitStatus::input_ended)
                            ? "\n# The commands end here, and the run with them (exit 3)."
                            : ""),
        status);
  }
  std::error_code error;
  if (!entry_exists(tests)) make_folder(tests);
  if (!fs::is_directory(tests, error)) return {500, "cannot make the folder " + tests.string()};
  fs::path scratch = tests / ("." + name + ".txt.part");
  const FileResult wrote = replace_file(out, scratch, walkthrough);
  if (!wrote) return {500, "cannot write " + out.string() + ": " + wrote.reason()};
  return {201, "tests/" + name + ".txt"};
}

}  // namespace kovarn::author
