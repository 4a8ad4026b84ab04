// kovarn-author record GAME OUT.txt: plays the game in the terminal as kovarn-run does, in a
// fresh copy of it, and writes what was played as a walkthrough: each typed line and key, and
// after each command every line of its answer, and the status line whenever it changed, as
// checks.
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

struct RecordOptions {
  std::string game;
  std::string out;
  std::string welcome;
};

int run_record(const RecordOptions& options) {
  const fs::path game = game_folder_path(options.game);
  if (!fs::is_directory(game)) {
    std::cerr << "kovarn-author record: " << options.game << ": no such game folder\n";
    return 1;
  }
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
  const std::string walkthrough = host.walkthrough(
      "Recorded by kovarn-author record " + name + "; replay it with kovarn-author test.", status);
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

void add_record_command(CLI::App& app) {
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
  record->callback([options] { finish(run_record(*options)); });
}

}  // namespace kovarn::author
