// kovarn-author serve GAME: the game's published page on a local web server, played as it is
// written. Each save of a game file is read at once (folder_watch.h, live_game.h), the pages are
// told through server-sent events (live_server.h), and each page loads the new pack and replays
// its own commands from the start with the game's WebAssembly build, its live bar (the front
// end's live-bar.js, which only serve adds) saying which answer changed first. The server
// listens on 127.0.0.1 only, writes nothing but the walkthroughs a page asks for, and stops at
// once on Ctrl-C or SIGTERM with status 0.
#pragma once

#include <filesystem>

namespace kovarn::author {

struct ServeOptions {
  std::filesystem::path game;
  int port = 0;                    // 0: a free one
  bool open = false;               // start the desktop's browser on the page
  std::filesystem::path frontend;  // the web front end; empty for publish's default
};

// Serves until a signal stops it; the exit status (0 stopped, 1 the game or front end cannot be
// served, or the port cannot be had).
int run_serve(const ServeOptions& options);

}  // namespace kovarn::author
