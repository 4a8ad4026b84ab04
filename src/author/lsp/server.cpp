// The server's loop: a reader thread turns the input into messages on a queue, the main thread
// answers them in order and publishes diagnostics once the queue is empty (so a burst of edits
// is checked once), and the whole-game search runs on a thread of its own after a pause in
// typing, stopped by the next edit. The main thread blocks on the queue's condition variable
// while there is nothing to do.
#include "author/lsp/server.h"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "author/check/check.h"
#include "author/explore/explore.h"
#include "author/lsp/json_rpc.h"
#include "author/lsp/requests.h"
#include "author/lsp/workspace.h"

namespace kovarn::author::lsp {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct SearchDone {
  fs::path folder;
  std::uint64_t generation = 0;
  std::vector<Finding> findings;
  std::string walkthrough;
};

struct Event {
  enum class Kind { message, bad_frame, end, check_done, search_done };
  Kind kind = Kind::message;
  std::string body;  // what is wrong with a bad frame
  json message;      // a message as read (discarded when it is not JSON)
  SearchDone search;
};

std::string dump(const json& message) {
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

json error_answer(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

// The queue between the reader thread, the search thread and the main thread. The reader
// shares it, so it stays whole when the main thread has answered exit before the reader is done.
struct Inbox {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Event> events;
  std::set<std::string> waiting;    // the ids of requests in the queue
  std::set<std::string> cancelled;  // those of them cancelled

  // Reads frames until the input ends; a cancel is noted at once, while the main thread may be
  // busy with what came before it.
  void read_messages(std::istream& in) {
    for (;;) {
      Frame frame = read_frame(in);
      Event event;
      if (frame.status == Frame::Status::end) {
        event.kind = Event::Kind::end;
      } else if (frame.status == Frame::Status::bad) {
        event.kind = Event::Kind::bad_frame;
        event.body = frame.problem;
      } else {
        event.message = json::parse(frame.body, nullptr, false);
      }
      {
        std::lock_guard lock(mutex);
        note_waiting(event.message);
        events.push_back(std::move(event));
      }
      ready.notify_one();
      if (frame.status == Frame::Status::end) return;
    }
  }

  // Notes a request waiting in the queue, or a cancel of one. Called with the lock held.
  void note_waiting(const json& message) {
    if (!message.is_object()) return;
    if (message.contains("method") && message.contains("id") &&
        (message["id"].is_number_integer() || message["id"].is_string()) &&
        message["method"] != "exit") {
      waiting.insert(dump(message["id"]));
    }
    if (message.value("method", "") != "$/cancelRequest") return;
    const json params = message.value("params", json::object());
    if (!params.is_object() || !params.contains("id")) return;
    if (waiting.count(dump(params["id"])) != 0) cancelled.insert(dump(params["id"]));
  }
};

class Server {
 public:
  Server(std::istream& in, std::ostream& out, const ServerOptions& options)
      : in_(in), out_(out), options_(options) {}

  int run() {
    // The reader must not flush the output before each read, as a tied stream does: only the
    // main thread writes.
    in_.tie(nullptr);
    std::thread reader([inbox = inbox_, &in = in_] { inbox->read_messages(in); });
    reader.detach();  // it blocks on the input, which may outlive the answer to exit
    for (;;) {
      std::optional<Event> event = next_event();
      if (!event) {
        start_search();
        continue;
      }
      if (event->kind == Event::Kind::end) break;
      if (event->kind == Event::Kind::bad_frame) {
        send(error_answer(nullptr, parse_error, "the message cannot be read: " + event->body));
      } else if (event->kind == Event::Kind::search_done ||
                 event->kind == Event::Kind::check_done) {
        take_result(event->kind, std::move(event->search));
      } else if (handle(event->message)) {
        break;
      }
      if (queue_empty()) publish();
    }
    stop_search();
    return exit_status_;
  }

 private:
  // The next event, or nullopt when the search is due.
  std::optional<Event> next_event() {
    std::unique_lock lock(inbox_->mutex);
    for (;;) {
      if (!inbox_->events.empty()) {
        Event event = std::move(inbox_->events.front());
        inbox_->events.pop_front();
        return event;
      }
      if (search_due_) {
        if (inbox_->ready.wait_until(lock, *search_due_) == std::cv_status::timeout &&
            inbox_->events.empty()) {
          search_due_.reset();
          return std::nullopt;
        }
      } else {
        inbox_->ready.wait(lock);
      }
    }
  }

  bool queue_empty() {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->events.empty();
  }

  // Whether the request was cancelled while it waited; it waits no longer.
  bool cancelled(const json& id) {
    std::lock_guard lock(inbox_->mutex);
    inbox_->waiting.erase(dump(id));
    return inbox_->cancelled.erase(dump(id)) != 0;
  }

  void send(const json& message) { write_frame(out_, dump(message)); }

  // Answers one message; true when it was exit.
  bool handle(const json& message) {
    if (message.is_discarded()) {
      send(error_answer(nullptr, parse_error, "the message is not JSON"));
      return false;
    }
    const bool request = message.is_object() && message.contains("id") &&
                         (message["id"].is_number_integer() || message["id"].is_string());
    const json id = request ? message["id"] : json(nullptr);
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
      // An answer to a request of ours (there are none) is passed over.
      if (message.is_object() && message.contains("id") &&
          (message.contains("result") || message.contains("error"))) {
        return false;
      }
      send(error_answer(id, invalid_request, "a request needs a \"method\" string"));
      return false;
    }
    const std::string method = message["method"].get<std::string>();
    const json params = message.value("params", json::object());
    if (method == "exit") {
      exit_status_ = shut_down_ ? 0 : 1;
      return true;
    }
    if (!request) {
      try {
        notification(method, params);
      } catch (const std::exception&) {
        // A notification has no answer: one that cannot be followed is dropped.
      }
      return false;
    }
    if (cancelled(id)) {
      send(error_answer(id, request_cancelled, "the request was cancelled"));
      return false;
    }
    try {
      send({{"jsonrpc", "2.0"}, {"id", id}, {"result", answer(method, params)}});
    } catch (const RequestError& error) {
      send(error_answer(id, error.code, error.what()));
    } catch (const json::exception& error) {
      send(error_answer(id, invalid_params,
                        std::string("the parameters are not as the method "
                                    "takes them: ") +
                            error.what()));
    } catch (const std::exception& error) {
      send(error_answer(id, internal_error, error.what()));
    }
    return false;
  }

  json answer(const std::string& method, const json& params) {
    if (method == "initialize") return initialize(params);
    if (!initialized_) throw RequestError(server_not_initialized, "initialize comes first");
    if (shut_down_)
      throw RequestError(invalid_request, "the server is shut down: only exit follows");
    if (method == "shutdown") {
      shut_down_ = true;
      stop_search();
      return nullptr;
    }
    publish();  // an answer is given over the diagnostics of the text it was asked about
    if (method == "textDocument/definition") return definition(workspace_, params);
    if (method == "textDocument/references") return references(workspace_, params);
    if (method == "textDocument/prepareRename") return prepare_rename(workspace_, params);
    if (method == "textDocument/rename") return rename_edit(workspace_, params);
    if (method == "textDocument/completion") return completion(workspace_, params);
    if (method == "textDocument/hover") return hover(workspace_, params);
    if (method == "textDocument/documentSymbol") return document_symbols(workspace_, params);
    if (method == "workspace/symbol") return workspace_symbols(workspace_, params);
    if (method == "textDocument/foldingRange") return folding_ranges(workspace_, params);
    if (method == "textDocument/codeAction") return code_actions(workspace_, params);
    throw RequestError(method_not_found, "no method " + method);
  }

  json initialize(const json& params) {
    if (initialized_) throw RequestError(invalid_request, "initialize was sent already");
    initialized_ = true;
    workspace_.encoding = negotiated_encoding(params);
    // Tuning an editor may pass: the pause before the background work, whether to search, and
    // how long a whole check may take before the game is checked whole in the background.
    const json options = params.value("initializationOptions", json::object());
    if (options.is_object()) {
      options_.search_pause_ms = options.value("searchPauseMs", options_.search_pause_ms);
      options_.search = options.value("search", options_.search);
      workspace_.whole_check_ms = options.value("wholeCheckMs", workspace_.whole_check_ms);
    }
    if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array()) {
      for (const json& folder : params["workspaceFolders"]) {
        const std::string path = path_of_uri(folder.value("uri", ""));
        if (!path.empty()) workspace_.add_workspace_folder(path);
      }
    } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
      const std::string path = path_of_uri(params["rootUri"].get<std::string>());
      if (!path.empty()) workspace_.add_workspace_folder(path);
    }
    json capabilities = {
        {"positionEncoding", encoding_name(workspace_.encoding)},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", false}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"completionProvider", {{"triggerCharacters", json::array({" ", "%"})}}},
        {"hoverProvider", true},
        {"documentSymbolProvider", true},
        {"workspaceSymbolProvider", true},
        {"foldingRangeProvider", true},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix", "source", "source.fixAll"}}}},
    };
    json result = {{"capabilities", capabilities}, {"serverInfo", {{"name", "kovarn-author lsp"}}}};
    if (offset_encoding_asked_) result["offsetEncoding"] = encoding_name(workspace_.encoding);
    search_soon();
    return result;
  }

  // The first encoding the client offers that the server knows; UTF-16 when it offers none.
  Encoding negotiated_encoding(const json& params) {
    const json capabilities = params.value("capabilities", json::object());
    json offered =
        capabilities.value("general", json::object()).value("positionEncodings", json::array());
    if (offered.empty() && capabilities.contains("offsetEncoding")) {
      offered = capabilities["offsetEncoding"];  // the older name some clients send
      offset_encoding_asked_ = true;
    }
    if (params.contains("offsetEncoding")) {
      offered = params["offsetEncoding"];
      offset_encoding_asked_ = true;
    }
    for (const json& name : offered) {
      if (name == "utf-8") return Encoding::utf8;
      if (name == "utf-32") return Encoding::utf32;
      if (name == "utf-16") return Encoding::utf16;
    }
    return Encoding::utf16;
  }

  void notification(const std::string& method, const json& params) {
    if (!initialized_ || shut_down_) return;
    if (method == "textDocument/didOpen") {
      const json& document = params.at("textDocument");
      workspace_.open_document(document.at("uri").get<std::string>(),
                               document.at("text").get<std::string>(),
                               document.value("version", 0));
      edited();
    } else if (method == "textDocument/didChange") {
      workspace_.change(params.at("textDocument").at("uri").get<std::string>(),
                        params.at("contentChanges"), params.at("textDocument").value("version", 0));
      edited();
    } else if (method == "textDocument/didClose") {
      workspace_.close(params.at("textDocument").at("uri").get<std::string>());
      edited();
    } else if (method == "workspace/didChangeWatchedFiles") {
      for (const json& change : params.at("changes")) {
        workspace_.file_changed(change.at("uri").get<std::string>());
      }
      edited();
    }
  }

  void publish() {
    workspace_.update_findings();
    for (const json& notification : workspace_.diagnostics_to_publish()) send(notification);
  }

  // An edit: the search under way is stopped and a new one waits for a pause.
  void edited() {
    search_cancel_ = true;
    search_soon();
  }

  // The background work waits for a pause in typing.
  void search_soon() {
    std::lock_guard lock(inbox_->mutex);
    search_due_ = Clock::now() + std::chrono::milliseconds(options_.search_pause_ms);
  }

  void post(Event event) {
    {
      std::lock_guard lock(inbox_->mutex);
      inbox_->events.push_back(std::move(event));
    }
    inbox_->ready.notify_one();
  }

  // After a pause: the whole check of each large game whose model changed, and the search of each
  // game whose search is out of date, each on a thread of its own, one game at a time.
  void start_search() {
    if (checking_ || searching_) {
      search_soon();  // what is under way ends first
      return;
    }
    workspace_.update_findings();
    for (auto& [folder, game] : workspace_.games()) {
      const auto searched = searched_.find(folder);
      const bool search =
          options_.search && (searched == searched_.end() || searched->second != game.generation);
      const bool check = workspace_.whole_check_wanted(game);
      if (!search && !check) continue;
      // Both share the model: the next edit copies it first.
      const std::shared_ptr<const GameModel> snapshot = game.snapshot();
      if (check) start_whole_check(snapshot, folder, game.generation);
      if (search) start_game_search(snapshot, folder, game.generation);
      return;
    }
  }

  void start_whole_check(std::shared_ptr<const GameModel> model, const fs::path& folder,
                         std::uint64_t generation) {
    checking_ = true;
    if (check_thread_.joinable()) check_thread_.join();
    check_thread_ = std::thread([this, model, folder, generation] {
      Event event;
      event.kind = Event::Kind::check_done;
      event.search.folder = folder;
      event.search.generation = generation;
      event.search.findings = check_game(*model, every_finding);
      post(std::move(event));
    });
  }

  void start_game_search(std::shared_ptr<const GameModel> model, const fs::path& folder,
                         std::uint64_t generation) {
    searching_ = true;
    search_cancel_ = false;
    if (search_thread_.joinable()) search_thread_.join();
    search_thread_ = std::thread([this, model, folder, generation] {
      ExploreOptions options = check_budget();
      options.cancel = &search_cancel_;
      const ExploreResult result = explore_game(*model, options);
      Event event;
      event.kind = Event::Kind::search_done;
      event.search.folder = folder;
      event.search.generation = search_cancel_ ? UINT64_MAX : generation;
      event.search.findings = faults_found(result);
      sort_findings(event.search.findings);
      event.search.walkthrough = result.walkthrough;
      post(std::move(event));
    });
  }

  // A whole check or a search ended: taken when the game has not changed since it began.
  void take_result(Event::Kind kind, SearchDone done) {
    std::thread& thread = kind == Event::Kind::check_done ? check_thread_ : search_thread_;
    (kind == Event::Kind::check_done ? checking_ : searching_) = false;
    if (thread.joinable()) thread.join();
    const auto game = workspace_.games().find(done.folder);
    if (game != workspace_.games().end() && game->second.generation == done.generation) {
      if (kind == Event::Kind::check_done) {
        workspace_.take_whole_check(done.folder, done.generation, std::move(done.findings));
        publish();
        send({{"jsonrpc", "2.0"},
              {"method", "$/kovarn/checked"},
              {"params", {{"uri", uri_of_path(done.folder.string())}}}});
      } else {
        workspace_.take_search(game->second, std::move(done.findings), std::move(done.walkthrough));
        searched_[done.folder] = done.generation;
        publish();
        send({{"jsonrpc", "2.0"},
              {"method", "$/kovarn/searched"},
              {"params", {{"uri", uri_of_path(done.folder.string())}}}});
      }
    }
    // The memory the background work freed goes back to the system rather than waiting in the
    // allocator's arenas for work that may never come.
    malloc_trim(0);
    search_soon();  // what is still out of date, after the next pause
  }

  void stop_search() {
    search_cancel_ = true;
    if (search_thread_.joinable()) search_thread_.join();
    if (check_thread_.joinable()) check_thread_.join();
    searching_ = checking_ = false;
  }

  std::istream& in_;
  std::ostream& out_;
  ServerOptions options_;
  Workspace workspace_;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool offset_encoding_asked_ = false;
  int exit_status_ = 1;

  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::optional<Clock::time_point> search_due_;

  std::thread search_thread_, check_thread_;
  std::atomic<bool> search_cancel_{false};
  bool searching_ = false, checking_ = false;
  std::map<fs::path, std::uint64_t> searched_;  // the generation each game's search saw
};

}  // namespace

int serve(std::istream& in, std::ostream& out, const ServerOptions& options) {
  Server server(in, out, options);
  return server.run();
}

}  // namespace kovarn::author::lsp
