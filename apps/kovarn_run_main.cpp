// kovarn-run: kovarn, or with --editor kovarn-gfx, without a window. Keys are the bytes of
// standard input, the transcript goes to standard output, and --screen / --png write the final
// screen when the program ends, however it ends.
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "editor/editor.h"
#include "hosts/stream/screen_dump.h"
#include "hosts/stream/stream_host.h"
#include "interpreter/kovarn.h"
#include "program_run.h"

namespace {

constexpr std::string_view usage = "kovarn-run [--editor] [--screen FILE] [--png FILE]";

struct Options {
  bool editor = false;
  std::string screen_file;
  std::string png_file;
};

// Each option at most once; nullopt for anything else.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--editor" && !options.editor) {
      options.editor = true;
    } else if (arg == "--screen" || arg == "--png") {
      std::string& file = arg == "--screen" ? options.screen_file : options.png_file;
      if (!file.empty() || i + 1 == argc || argv[i + 1][0] == '\0') return std::nullopt;
      file = argv[++i];
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Writes the dumps asked for; a dump that cannot be written is a failure of the run.
int write_dumps(const Options& options, const kovarn::Screen& screen, int status) {
  auto report = [&](bool written, const std::string& file) {
    if (written) return;
    std::cerr << "kovarn-run: cannot write " << file << "\n";
    if (status == 0) status = static_cast<int>(kovarn::ExitStatus::failure);
  };
  if (!options.screen_file.empty()) {
    report(kovarn::write_screen_dump(screen, options.screen_file), options.screen_file);
  }
  if (!options.png_file.empty()) {
    report(kovarn::write_png(screen, options.png_file), options.png_file);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of the transcript that goes away must not end the run: the keys still count, and
  // the dumps are still written.
  std::signal(SIGPIPE, SIG_IGN);
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) return kovarn::usage_error(usage);
  kovarn::StreamHost host(options->editor);
  kovarn::Console console(host);
  const kovarn::PlayFolderLock lock(".");
  int status = kovarn::run_program("kovarn-run", [&] {
    kovarn::require_play_folder(console, lock);
    if (options->editor) {
      kovarn::run_editor(console, ".");
    } else {
      kovarn::run_kovarn(console, ".");
    }
  });
  host.flush();
  // The folder, its dump files included, belongs to the program that holds it.
  if (lock.state() == kovarn::PlayFolderLock::State::held_elsewhere) return status;
  return write_dumps(*options, console.screen(), status);
}
