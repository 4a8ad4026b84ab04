// kovarn-author serve: the watch, the server and the signals that stop them.
#include <pthread.h>
#include <signal.h>
#include <spawn.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "author/model/commands.h"
#include "author/publish/publish.h"
#include "author/serve/folder_watch.h"
#include "author/serve/live_game.h"
#include "author/serve/live_server.h"
#include "author/serve/page_site.h"
#include "author/serve/serve.h"
#include "files/whole_file.h"

// Reads the game, builds the page's files in memory, then runs a folder watch, a signal thread and
// the HTTP server side by side. The main thread stays inside serve() while the watching thread
// rereads the game on each change; both work on the one LiveGame. The stop signals have to be
// blocked before these threads start, because a new thread inherits its creator's mask. Failures
// up to the bind return 1 normally; once the threads run, the process leaves through _Exit.
extern char** environ;

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> front_end_file(const fs::path& frontend, std::string_view name) {
  return read_whole_file(frontend / name).bytes;
}

// Starts the desktop's browser on the address, without waiting for it.
void open_browser(const std::string& address) {
  std::string program = "xdg-open";
  // The argument list has to end with a null pointer, and its entries are char* by the call's
  // signature, hence the cast.
  std::vector<char*> arguments{program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
    std::cerr << "kovarn-author serve: cannot start xdg-open; open " << address << "\n";
  }
}

void print_findings(const GameReading& reading) {
  for (const std::string& finding : reading.findings) std::cerr << finding << "\n";
}

}  // namespace

int run_serve(const ServeOptions& options) {
  const fs::path game = fs::absolute(options.game).lexically_normal();
  // A path typed with a trailing slash, such as games/demo/, has an empty filename() after
  // normalizing; its parent is games/demo. Without this step the folder's name would be empty in
  // the page and in the messages.
  const fs::path folder = game.filename().empty() ? game.parent_path() : game;
  if (require_game_folder("serve", folder)) return 1;
  LiveGame live(folder);
  // The first read comes before the page is made, which needs the title. A game broken at this
  // point ends the command, while a broken save later on is only reported.
  live.read();
  if (live.reading().broken) {
    std::cerr << "kovarn-author serve: the game cannot be played as it is:\n";
    print_findings(live.reading());
    return 1;
  }
  const fs::path frontend = options.frontend.empty() ? default_frontend() : options.frontend;
  std::vector<PackedFile> page;
  try {
    page = page_files(frontend, folder.filename().string(), live.title());
  } catch (const PublishError& failure) {
    std::cerr << "kovarn-author serve: " << failure.what() << "\n";
    return 1;
  }
  const std::optional<std::string> bar_script = front_end_file(frontend, live_bar_script);
  const std::optional<std::string> bar_style = front_end_file(frontend, live_bar_style);
  if (!bar_script || !bar_style) {
    std::cerr << "kovarn-author serve: the web front end in " << frontend.string()
              << " has no live bar (" << live_bar_script << ", " << live_bar_style << ")\n";
    return 1;
  }
  // The server keeps references to both site and live, so the two are declared before it and
  // outlive it.
  const PageSite site(page, *bar_script, *bar_style);

  std::string problem;
  std::unique_ptr<FolderWatch> watch = FolderWatch::start(folder, problem);
  if (!watch) {
    std::cerr << "kovarn-author serve: " << problem << "\n";
    return 1;
  }

  // The signals are taken by one thread of their own; every other thread blocks them.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  // sigwait needs the signals blocked in every thread; one left open would take the default action
  // and end the process without end_writes().
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

  LiveServer server(live, site, folder);
  // The address is built from the port returned, not the one asked for: without --port the request
  // is 0 and the real number is known only after binding.
  const int port = server.bind(options.port);
  if (port == 0) {
    std::cerr << "kovarn-author serve: cannot listen on 127.0.0.1"
              << (options.port != 0 ? ":" + std::to_string(options.port) : std::string()) << "\n";
    return 1;
  }
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
  std::cout << "Serving " << folder.filename().string() << " at " << address << " (Ctrl-C stops it)"
            << std::endl;
  if (options.open) open_browser(address);

  // A save read anew; the pages are told by the events streams.
  std::thread watching([&] {
    // Any wake other than changed ends the loop, which is what lets the join at the end return
    // after watch->stop().
    while (watch->wait() == FolderWatch::Wake::changed) {
      const auto started = std::chrono::steady_clock::now();
      // When read() returns false, nothing is printed and the loop waits for the next change.
      if (live.read()) {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        // One copy serves for the flag, the findings and the pack, so a message describes a single
        // reading.
        const GameReading reading = live.reading();
        if (reading.broken) {
          std::cerr << "kovarn-author serve: the game as saved cannot be played; the pages go "
                       "on with the last good one:\n";
          print_findings(reading);
        } else {
          std::cout << "Read the game anew in " << took.count() << " ms (pack " << reading.pack
                    << ")" << std::endl;
        }
      }
    }
  });
  // Ctrl-C or SIGTERM: once no walkthrough is half written, the process ends at once; it
  // holds no file open for writing and nothing of it is on the disk to remove.
  std::thread signals([&] {
    int signal = 0;
    sigwait(&stopping, &signal);
    server.end_writes();
    std::cout << "Stopped." << std::endl;
    // _Exit flushes no streams and runs no destructors, so buffered output is written out here
    // first.
    std::fflush(nullptr);
    std::_Exit(0);
  });
  server.serve();
  // listen ended without a signal: the socket failed.
  watch->stop();
  live.stop();
  watching.join();
  std::cerr << "kovarn-author serve: the server stopped listening\n";
  // The signal thread still sits in sigwait and was never joined; returning would destroy a
  // joinable std::thread, which calls std::terminate.
  std::_Exit(1);
}

Subcommand add_serve_command(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "serve",
      "Serve the game's page on 127.0.0.1 and replay the page's commands in it on every save");
  // Parsing fills the options after this function has returned, and the returned action reads them
  // later still, so both need shared ownership.
  auto options = std::make_shared<ServeOptions>();
  // The range refuses an explicit 0, so a port of 0 in the options means that --port was not
  // given.
  command->add_option("--port", options->port, "The port to listen on (default: a free one)")
      ->check(CLI::Range(1, 65535));
  command->add_flag("--open", options->open, "Open the page in the desktop's browser");
  command->add_option("--frontend", options->frontend,
                      "The web front end's folder (default: the one this program was built with)");
  command->add_option("GAME", options->game, "The game folder (welcome2.gfx lies beside it)")
      ->required();
  return {command, [options] { return run_serve(*options); }};
}

}  // namespace kovarn::author
