// The live server's routes.
#include "author/serve/live_server.h"

#include <httplib.h>

#include "author/serve/request_rules.h"
#include "author/serve/walkthrough_save.h"

namespace kovarn::author {

namespace {

// The longest an events stream stays silent. Writing now and then is what shows that a page has
// gone, so that its worker can be given back.
constexpr auto heartbeat = std::chrono::seconds(20);
// The workers: each open page holds one with its events stream; the others answer in turn.
constexpr std::size_t workers = 24;
// The longest commands a page sends to be saved.
constexpr std::size_t longest_commands = 4 * 1024 * 1024;

void refuse(httplib::Response& response, int status, const std::string& why) {
  response.status = status;
  response.set_content(why + "\n", "text/plain; charset=utf-8");
}

// An empty line ends an event, so the data must stay on one line. It does, because reading_json()
// escapes line breaks within findings.
std::string event_of(const GameReading& reading) {
  return "event: game\ndata: " + reading_json(reading) + "\n\n";
}

}  // namespace

LiveServer::LiveServer(LiveGame& game, const PageSite& site, std::filesystem::path game_folder)
    : game_(game),
      site_(site),
      game_folder_(std::move(game_folder)),
      http_(std::make_unique<httplib::Server>()) {
  http_->new_task_queue = [] { return new httplib::ThreadPool(workers); };
  // One request for each connection, so an idle connection does not hold a worker that another
  // page needs.
  http_->set_keep_alive_max_count(1);
  http_->set_keep_alive_timeout(1);
  http_->set_read_timeout(2);
  http_->set_payload_max_length(longest_commands);
  http_->set_default_headers({{"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"}});
  // Runs before any route is looked up, so the host rule covers them all. port_ is read at each
  // request because bind() sets it only after the constructor.
  http_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        if (!is_own_host(request.get_header_value("Host"), port_)) {
          refuse(response, 403, "This server answers only requests for its own address.");
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  add_routes();
}

LiveServer::~LiveServer() = default;

int LiveServer::bind(int port) {
  // Port 0 asks the system for a free port. The result is the port in use, or 0 on failure in both
  // branches: the negative value from bind_to_any_port() is turned into 0.
  if (port == 0) {
    port_ = http_->bind_to_any_port("127.0.0.1");
    if (port_ < 0) port_ = 0;
  } else {
    port_ = http_->bind_to_port("127.0.0.1", port) ? port : 0;
  }
  return port_;
}

void LiveServer::serve() {
  // Needs a successful bind() first, and blocks until the server is stopped.
  http_->listen_after_bind();
}

void LiveServer::stop() {
  // This does not wake an events stream blocked in wait_after(); LiveGame::stop() does that.
  http_->stop();
}

void LiveServer::end_writes() {
  // Taking the lock waits for a save under way to finish. Once this returns, no further save
  // begins.
  const std::lock_guard lock(writing_);
  writes_ended_ = true;
}

void LiveServer::add_routes() {
  http_->Get("/game.pack", [this](const httplib::Request&, httplib::Response& response) {
    // Taken once, so the number in the header matches the bytes sent even if a new reading
    // replaces the pack meanwhile.
    const GamePackHeld pack = game_.pack();
    response.set_header("X-Kovarn-Pack", std::to_string(pack.number));
    response.set_content(*pack.bytes, "application/octet-stream");
  });
  // These come before the ".*" route because httplib takes the first GET pattern that matches;
  // after it, "/events" would be looked up among the page's files.
  add_events();
  add_walkthrough();
  // Every other GET: one of the page's files by its exact name, or nothing.
  http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const SiteFile* file = site_.find(request.path);
    if (file == nullptr) return refuse(response, 404, "Not found.");
    response.set_content(file->content, file->type);
  });
}

// The reading the page has not seen yet, as soon as there is one: the latest at once when the
// stream opens, then each one after it.
void LiveServer::add_events() {
  http_->Get("/events", [this](const httplib::Request&, httplib::Response& response) {
    // The provider is called again and again after this handler has returned, so the last version
    // sent is kept in shared memory of its own. 0 means nothing was sent yet, and the first call
    // does not wait.
    auto seen = std::make_shared<std::uint64_t>(0);
    response.set_chunked_content_provider(
        "text/event-stream", [this, seen](std::size_t, httplib::DataSink& sink) {
          if (*seen != 0) {
            const LiveGame::Wait woke = game_.wait_after(*seen, heartbeat);
            if (woke == LiveGame::Wait::stopped) return false;
            // A line starting with a colon is a comment in an event stream, which the page
            // ignores. 14 is the length of this text, both newlines included.
            if (woke == LiveGame::Wait::timed_out) return sink.write(": still here\n\n", 14);
          }
          // Fetched after the wait, so if several readings came close together the page gets the
          // latest and skips those between.
          const GameReading reading = game_.reading();
          const bool first = *seen == 0;
          *seen = reading.version;
          // The first event also tells the browser to wait 1000 ms before connecting again when
          // the stream breaks.
          const std::string event = (first ? "retry: 1000\n" : "") + event_of(reading);
          return sink.write(event.data(), event.size());
        });
  });
}

void LiveServer::add_walkthrough() {
  http_->Post("/walkthrough", [this](const httplib::Request& request, httplib::Response& response) {
    if (!is_own_origin(request.get_header_value("Origin"), port_)) {
      return refuse(response, 403, "Walkthroughs are saved from this server's own page only.");
    }
    // Held through the whole save, so saves run one at a time, and writes_ended_ cannot change
    // between the test and the writing.
    const std::lock_guard lock(writing_);
    if (writes_ended_) return refuse(response, 503, "The server is stopping.");
    const WalkthroughSaved saved =
        save_walkthrough(game_folder_, request.get_param_value("name"), request.body,
                         request.get_param_value("replace") == "1");
    response.status = saved.status;
    response.set_content(saved.message + "\n", "text/plain; charset=utf-8");
  });
}

}  // namespace kovarn::author
