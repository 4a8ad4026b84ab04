// The cost of a command that no block answers on a large game (a room with 200 blocks, act.vor
// with 2,000 blocks): find_action rewinds the room file, reads to "[ACTION]", searches it and
// then act.vor, and prints the reply. Beside it, reading both files once with read_script_line
// (the room file rewound, act.vor opened). The target: the command costs at most twice that.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "files/script_file.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/command_loop.h"
#include "interpreter/game_state.h"

namespace {

void write(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(file);
}

// A block of seven lines, as an author writes them.
std::string block(const std::string& label, int n) {
  const std::string k = std::to_string(n);
  return label + k + "\r\nSAY You try the thing called " + k + " and something happens.\r\n" +
         "ITEM token" + k + "\r\nYou take a small token.\r\nYou have that token already.\r\n" +
         "SCORE 1\r\nEND\r\n";
}

// A scratch folder on disk, in the current directory (the benchmarks run in the build tree).
std::string make_scratch_folder() {
  std::string folder = "./interpreter_search.XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::exit(1);
  return folder;
}

// The large game in a scratch folder that is its root, with its room file open.
struct LargeGame {
  std::string folder = make_scratch_folder();
  kovarn::ScriptedHost host;
  kovarn::Console console{host};
  kovarn::Game game{console, folder};

  LargeGame() {
    std::filesystem::create_directories(std::filesystem::path(folder) / "big/rooms");
    std::string room = "[KOVARN ROOM]\r\nGreat Hall\r\n&DESC\r\n";
    for (int i = 0; i < 10; ++i) room += "A long hall with many doors, each leading somewhere.\r\n";
    room += "%H\r\n[ACTION]\r\n";
    for (int i = 0; i < 200; ++i) room += block("@ROOM COMMAND ", i);
    write(folder + "/big/rooms/hall.rm", room);
    std::string actions;
    for (int i = 0; i < 2000; ++i) actions += block("@GAME COMMAND ", i);
    write(folder + "/big/act.vor", actions);
    game.inventory.replace("\r\n");
    game.timers.replace("");
    console.open_screen();
    console.set_text_window(18, 30);
    game.state.game_name = "big";
    game.room_file = kovarn::ScriptFile::open(std::filesystem::path(folder) / "big/rooms/hall.rm");
  }
  ~LargeGame() {
    game.room_file.reset();
    std::filesystem::remove_all(folder);
  }
};

LargeGame& large_game() {
  static LargeGame game;
  return game;
}

void BM_UnansweredCommand(benchmark::State& state) {
  LargeGame& large = large_game();
  for (auto _ : state) {
    kovarn::Outcome outcome = kovarn::find_action(large.game, "XYZZY");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_UnansweredCommand)->Unit(benchmark::kMicrosecond);

void BM_ReadBothFilesOnce(benchmark::State& state) {
  LargeGame& large = large_game();
  for (auto _ : state) {
    std::size_t bytes = 0;
    large.game.room_file->rewind();
    while (std::optional<std::string> line = kovarn::read_script_line(*large.game.room_file)) {
      bytes += line->size();
    }
    std::optional<kovarn::ScriptFile> actions =
        kovarn::ScriptFile::open(std::filesystem::path(large.folder) / "big/act.vor");
    while (std::optional<std::string> line = kovarn::read_script_line(*actions)) {
      bytes += line->size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadBothFilesOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
