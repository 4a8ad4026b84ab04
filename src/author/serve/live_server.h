// The live server's HTTP side, on cpp-httplib: the page's files (page_site.h) and the packed
// game by their fixed names, the save notices as server-sent events on /events, and the one
// write, POST /walkthrough?name=NAME. It listens on 127.0.0.1 only and refuses every request
// whose Host is not its own address (403), and a POST from a page of another origin (403).
// Each connection serves one request and is closed, so no worker waits on an idle connection;
// an events stream waits on the game's condition variable and wakes for a save, or every 20 s
// to send a comment, which finds a page that went away and frees its worker.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "author/serve/live_game.h"
#include "author/serve/page_site.h"

namespace httplib {
class Server;
}

namespace kovarn::author {

class LiveServer {
 public:
  LiveServer(LiveGame& game, const PageSite& site, std::filesystem::path game_folder);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds to 127.0.0.1 on port (0: a free one); the port bound, or 0 when it cannot.
  int bind(int port);
  // Serves until stop().
  void serve();
  void stop();
  // No walkthrough is written from now on; returns once the one being written (if any) is
  // whole, so the process can end without leaving a scratch file.
  void end_writes();

 private:
  void add_routes();
  void add_events();
  void add_walkthrough();

  LiveGame& game_;
  const PageSite& site_;
  std::filesystem::path game_folder_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::mutex writing_;
  bool writes_ended_ = false;
};

}  // namespace kovarn::author
