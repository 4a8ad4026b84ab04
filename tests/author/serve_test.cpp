// The live server's pieces: the Host and Origin it takes, the names it serves and writes, the
// burst of events taken as one save (with the clock as values, and with real inotify on a real
// folder), the game read anew keeping the last good pack when a save breaks it, the walkthrough
// saved from a page's commands that test then passes, and the server itself answering a real
// client on the loopback address.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "author/replay/replay.h"
#include "author/replay/walkthrough.h"
#include "author/serve/debounce.h"
#include "author/serve/folder_watch.h"
#include "author/serve/live_game.h"
#include "author/serve/live_server.h"
#include "author/serve/page_site.h"
#include "author/serve/request_rules.h"
#include "author/serve/walkthrough_save.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_view_literals;
using kovarn::testing::contains;
using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

TEST(ServeRequestRules, TakesOnlyItsOwnHostAndOrigin) {
  struct Case {
    std::string host;
    bool own;
  };
  const std::vector<Case> hosts = {
      {"127.0.0.1:8123", true},
      {"localhost:8123", true},
      {"LocalHost:8123", true},
      {"127.0.0.1", false},
      {"127.0.0.1:812", false},
      {"127.0.0.1:81234", false},
      {"127.0.0.2:8123", false},
      {"evil.example:8123", false},
      {"localhost.evil.example:8123", false},
      {"127.0.0.1.nip.io:8123", false},
      {"", false},
      {":8123", false},
      {"[::1]:8123", false},
      {"127.0.0.1:8123 ", false},
  };
  for (const Case& c : hosts) {
    EXPECT_EQ(is_own_host(c.host, 8123), c.own) << c.host;
    EXPECT_EQ(is_own_origin("http://" + c.host, 8123), c.own) << c.host;
  }
  EXPECT_FALSE(is_own_origin("https://127.0.0.1:8123", 8123));
  EXPECT_FALSE(is_own_origin("null", 8123));
  EXPECT_FALSE(is_own_origin("", 8123));
}

TEST(ServeRequestRules, WalkthroughNamesStayInTheTestsFolder) {
  for (const std::string& name :
       std::vector<std::string>{"walk", "lighthouse_win", "a-b", "Z9", std::string(64, 'x')}) {
    EXPECT_TRUE(is_walkthrough_name(name)) << name;
  }
  for (const std::string& name :
       std::vector<std::string>{"", "-walk", "../walk", "a/b", ".hidden", "walk.txt", "a b", "a\\b",
                                "na\x01me", std::string(65, 'x'), "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_FALSE(is_walkthrough_name(name)) << name;
  }
}

TEST(ServePageSite, ServesItsFilesByTheirNamesOnly) {
  const PageSite site({{"index.html", "<html><body>page</body></html>"},
                       {"kovarn.js", "program"},
                       {"kovarn.wasm", "wasm"}},
                      "bar", "bar style");
  ASSERT_NE(site.find("/"), nullptr);
  EXPECT_EQ(site.find("/"), site.find("/index.html"));
  EXPECT_EQ(site.find("/kovarn.js")->content, "program");
  EXPECT_EQ(site.find("/kovarn.wasm")->type, "application/wasm");
  EXPECT_EQ(site.find("/live-bar.js")->content, "bar");
  // The page's service worker keeps nothing: it takes itself away.
  EXPECT_TRUE(contains(site.find("/kovarn-sw.js")->content, "unregister()"));
  // The page gets the live bar's style and module before its end, once.
  const std::string& page = site.find("/")->content;
  EXPECT_TRUE(contains(page, "<script type=\"module\" src=\"live-bar.js\"></script>\n</body>"));
  EXPECT_TRUE(contains(page, "<link rel=\"stylesheet\" href=\"live-bar.css\">"));
  for (const std::string_view path : std::vector<std::string_view>{
           "/../kovarn.js", "//kovarn.js", "/./kovarn.js", "kovarn.js", "/kovarn.js/", "/KOVARN.JS",
           "/int.vor", "/rooms/yard.rm", "/etc/passwd", "/game.pack", "", "/index.html/..",
           "/kovarn.js\0x"sv}) {
    EXPECT_EQ(site.find(path), nullptr) << path;
  }
}

TEST(ServeDebounce, TakesABurstAsOneSaveOnceItRests) {
  const auto t0 = Debounce::Clock::time_point{} + 1h;
  Debounce debounce(100ms, 1s);
  EXPECT_FALSE(debounce.due());
  EXPECT_FALSE(debounce.take(t0));
  // Events 40 ms apart keep the burst open; it is over 100 ms after the last.
  for (int i = 0; i < 5; ++i) debounce.event(t0 + i * 40ms);
  EXPECT_EQ(*debounce.due(), t0 + 260ms);
  EXPECT_FALSE(debounce.take(t0 + 259ms));
  EXPECT_TRUE(debounce.take(t0 + 260ms));
  EXPECT_FALSE(debounce.due());
  EXPECT_FALSE(debounce.take(t0 + 2s));
  // A burst that never rests is over after the longest time all the same.
  const auto t1 = t0 + 10s;
  for (int i = 0; i < 30; ++i) debounce.event(t1 + i * 50ms);
  EXPECT_EQ(*debounce.due(), t1 + 1s);
  EXPECT_TRUE(debounce.take(t1 + 1s));
}

// A fixture game in a folder of its own, to save changes into.
struct CoveCopy {
  TempDir dir;
  fs::path game;
  CoveCopy() : game(dir / "cove") { dir.copy_fixture("author_cove"); }
  void replace_in(const std::string& file, const std::string& from, const std::string& to) const {
    std::string text = read_file(game / file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    write_file(game / file, text);
  }
};

// The watch's next wake; when none comes within the time, the watch is stopped, so the wait
// ends (stopped) and none is left behind.
FolderWatch::Wake next_wake(FolderWatch& watch, std::chrono::milliseconds within = 5s) {
  auto woke = std::async(std::launch::async, [&] { return watch.wait(); });
  if (woke.wait_for(within) != std::future_status::ready) watch.stop();
  return woke.get();
}

TEST(ServeFolderWatch, TakesASaveOfSeveralFilesAsOneAndStopsAtOnce) {
  CoveCopy cove;
  std::string problem;
  std::unique_ptr<FolderWatch> watch = FolderWatch::start(cove.game, problem);
  ASSERT_TRUE(watch) << problem;
  // A save of two files, each in a folder of the game (rooms/, gfx/).
  cove.replace_in("rooms/beach.rm", "Waves break", "Waves crash");
  write_file(cove.game / "gfx" / "new.gfx", "");
  EXPECT_EQ(next_wake(*watch), FolderWatch::Wake::changed);
  // The burst was taken whole: nothing more waits, so the next wait ends only by stop(), and
  // every wait after it at once.
  EXPECT_EQ(next_wake(*watch, 400ms), FolderWatch::Wake::stopped);
  EXPECT_EQ(next_wake(*watch, 5s), FolderWatch::Wake::stopped);
}

TEST(ServeFolderWatch, SeesSavesInAFolderMadeAfterItStarted) {
  CoveCopy cove;
  std::string problem;
  std::unique_ptr<FolderWatch> watch = FolderWatch::start(cove.game, problem);
  ASSERT_TRUE(watch) << problem;
  fs::create_directory(cove.game / "notes");
  EXPECT_EQ(next_wake(*watch), FolderWatch::Wake::changed);  // notes/ is watched from here on
  write_file(cove.game / "notes" / "todo.txt", "more rooms");
  EXPECT_EQ(next_wake(*watch), FolderWatch::Wake::changed);
}

TEST(ServeLiveGame, KeepsTheLastGoodPackWhileASaveBreaksTheGame) {
  CoveCopy cove;
  LiveGame live(cove.game);
  ASSERT_TRUE(live.read());
  const GameReading first = live.reading();
  ASSERT_FALSE(first.broken) << (first.findings.empty() ? "" : first.findings.front());
  const GamePackHeld good = live.pack();
  ASSERT_TRUE(good.bytes);
  // Nothing changed: the pages are not told again.
  EXPECT_FALSE(live.read());
  EXPECT_EQ(live.reading().version, first.version);

  // The starting room's file is gone: the pack stays, the finding names the header's line.
  fs::rename(cove.game / "rooms" / "dock.rm", cove.dir / "dock.rm");
  ASSERT_TRUE(live.read());
  const GameReading broken = live.reading();
  EXPECT_TRUE(broken.broken);
  EXPECT_EQ(broken.pack, first.pack);
  EXPECT_EQ(*live.pack().bytes, *good.bytes);
  ASSERT_FALSE(broken.findings.empty());
  EXPECT_TRUE(contains(broken.findings.front(), "cove/int.vor:")) << broken.findings.front();
  EXPECT_TRUE(contains(reading_json(broken), "\"broken\": true"));

  // The next good save is played: a new pack, no findings.
  fs::rename(cove.dir / "dock.rm", cove.game / "rooms" / "dock.rm");
  cove.replace_in("rooms/beach.rm", "Waves break", "Waves crash");
  ASSERT_TRUE(live.read());
  const GameReading mended = live.reading();
  EXPECT_FALSE(mended.broken);
  EXPECT_TRUE(mended.findings.empty());
  EXPECT_EQ(mended.pack, first.pack + 1);
  EXPECT_TRUE(contains(*live.pack().bytes, "Waves crash"));
}

TEST(ServeLiveGame, AWaitEndsForANewReadingOrAStop) {
  CoveCopy cove;
  LiveGame live(cove.game);
  live.read();
  const std::uint64_t seen = live.reading().version;
  EXPECT_EQ(live.wait_after(seen, 50ms), LiveGame::Wait::timed_out);
  auto woke = std::async(std::launch::async, [&] { return live.wait_after(seen, 10s); });
  cove.replace_in("rooms/beach.rm", "Waves break", "Waves crash");
  live.read();
  ASSERT_EQ(woke.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(woke.get(), LiveGame::Wait::changed);
  auto stopped = std::async(std::launch::async, [&] { return live.wait_after(seen + 1, 10s); });
  live.stop();
  ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(stopped.get(), LiveGame::Wait::stopped);
}

TEST(ServeWalkthrough, APagesCommandsBecomeAWalkthroughThatTestPasses) {
  CoveCopy cove;
  const std::string commands = "take lamp\nnorth\nlook\n";
  const WalkthroughSaved saved = save_walkthrough(cove.game, "from_page", commands, false);
  ASSERT_EQ(saved.status, 201) << saved.message;
  const fs::path file = cove.game / "tests" / "from_page.txt";
  const std::string text = read_file(file);
  EXPECT_TRUE(contains(text, "= You dig out the lamp.\r\nstatus The Beach 10/30\r\n")) << text;
  EXPECT_TRUE(contains(text, "\r\nexit 3\r\n")) << text;
  const Walkthrough walk = parse_walkthrough(text, "from_page.txt");
  ASSERT_TRUE(walk.errors.empty());
  ReplaySetup setup;
  setup.game = cove.game;
  setup.welcome = cove.dir / "welcome2.gfx";
  EXPECT_TRUE(replay_walkthrough(walk, setup).empty());
  // Only tests/ got a file, and no scratch file is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cove.game / "tests")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cove_win.txt", "from_page.txt"}));

  // Asked again: refused unless replacing is asked for.
  EXPECT_EQ(save_walkthrough(cove.game, "from_page", "north\n", false).status, 409);
  EXPECT_EQ(read_file(file), text);
  EXPECT_EQ(save_walkthrough(cove.game, "from_page", "north\n", true).status, 201);
  EXPECT_NE(read_file(file), text);
}

TEST(ServeWalkthrough, RefusesNamesAndCommandsItCannotSave) {
  CoveCopy cove;
  struct Case {
    std::string name, commands;
  };
  for (const Case& c : std::vector<Case>{{"../escape", "north\n"},
                                         {"", "north\n"},
                                         {"ok", ""},
                                         {"ok", "north\n\x1b\n"},
                                         {"ok", "north\tsouth"}}) {
    const WalkthroughSaved saved = save_walkthrough(cove.game, c.name, c.commands, false);
    EXPECT_EQ(saved.status, 400) << c.name << " / " << c.commands;
  }
  EXPECT_FALSE(fs::exists(cove.dir / "escape.txt"));
  EXPECT_FALSE(fs::exists(cove.game / "tests" / "ok.txt"));
}

// The server on a free port of 127.0.0.1, served on a thread of its own.
struct RunningServer {
  CoveCopy cove;
  LiveGame live{cove.game};
  PageSite site{{{"index.html", "<html><body>page</body></html>"}, {"kovarn.js", "program"}},
                "bar",
                "bar style"};
  LiveServer server{live, site, cove.game};
  int port = 0;
  std::thread serving;
  RunningServer() {
    live.read();
    port = server.bind(0);
    serving = std::thread([this] { server.serve(); });
  }
  ~RunningServer() {
    live.stop();
    server.stop();
    serving.join();
  }
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client;
  }
  std::string own_host() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST(ServeLiveServer, AnswersItsOwnAddressOnlyAndItsOwnFilesOnly) {
  RunningServer running;
  ASSERT_NE(running.port, 0);
  httplib::Client client = running.client();
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_TRUE(contains(page->body, "live-bar.js"));
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
  auto pack = client.Get("/game.pack");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->body, *running.live.pack().bytes);

  // A name another site made resolve to 127.0.0.1: refused, whatever it asks for.
  for (const char* path : {"/", "/game.pack", "/events"}) {
    auto rebound = client.Get(path, {{"Host", "evil.example:" + std::to_string(running.port)}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403) << path;
  }
  // The game's own files and paths out of the page are not served.
  for (const char* path : {"/int.vor", "/cove/int.vor", "/rooms/beach.rm", "/../int.vor",
                           "/%2e%2e/int.vor", "/tests/cove_win.txt", "/live-bar.js/.."}) {
    auto refused = client.Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
}

TEST(ServeLiveServer, WritesAWalkthroughOnlyForItsOwnPage) {
  RunningServer running;
  httplib::Client client = running.client();
  const std::string origin = "http://" + running.own_host();
  auto foreign = client.Post("/walkthrough?name=walk", {{"Origin", "http://evil.example"}},
                             "north\n", "text/plain");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  auto no_origin = client.Post("/walkthrough?name=walk", "north\n", "text/plain");
  ASSERT_TRUE(no_origin);
  EXPECT_EQ(no_origin->status, 403);
  EXPECT_FALSE(fs::exists(running.cove.game / "tests" / "walk.txt"));

  auto own = client.Post("/walkthrough?name=walk", {{"Origin", origin}}, "north\n", "text/plain");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 201) << own->body;
  EXPECT_TRUE(contains(read_file(running.cove.game / "tests" / "walk.txt"), "> north\r\n"));
}

TEST(ServeLiveServer, TellsAnEventsStreamOfEachSave) {
  RunningServer running;
  httplib::Client client = running.client();
  std::promise<void> opened, saved_seen;
  bool open = false;
  std::string stream;
  std::thread reading([&] {
    client.Get("/events", [&](const char* data, std::size_t size) {
      stream.append(data, size);
      if (!open && contains(stream, "\n\n")) {
        open = true;
        opened.set_value();
      }
      if (contains(stream, "\"version\": 2")) {
        saved_seen.set_value();
        return false;
      }
      return true;
    });
  });
  // The stream opens with the latest reading; a save that changes the game follows it.
  ASSERT_EQ(opened.get_future().wait_for(5s), std::future_status::ready);
  running.cove.replace_in("rooms/beach.rm", "Waves break", "Waves crash");
  running.live.read();
  const bool seen = saved_seen.get_future().wait_for(5s) == std::future_status::ready;
  running.live.stop();  // ends the stream if the event never came
  reading.join();
  EXPECT_TRUE(seen) << stream;
  EXPECT_TRUE(contains(stream, "event: game\ndata: {\"version\": 1, \"pack\": 1")) << stream;
  EXPECT_TRUE(contains(stream, "{\"version\": 2, \"pack\": 2, \"broken\": false")) << stream;
}

}  // namespace
}  // namespace kovarn::author
