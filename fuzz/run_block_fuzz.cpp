// libFuzzer target: the action runner over arbitrary game text. The input's first line is a
// label, the rest stands as both the room file and act.vor; a label beginning with "&" is fired
// as a due timer through tick_timers, any other is looked up as a command through find_action,
// which runs run_block on the room file after its "[ACTION]" line and then on act.vor.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "files/script_file.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/command_loop.h"
#include "interpreter/game_state.h"
#include "interpreter/inventory.h"
#include "interpreter/timers.h"

namespace {

void write(const std::string& path, const std::string& content) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
}

std::string scratch_folder;

void remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_folder, ignored);
}

// A scratch folder (in memory where possible) as the game's root, with the game "g" and one
// drawing that LOADDRAW PIC can show; removed when the fuzzer exits.
bool make_scratch_folder() {
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
  std::string folder = (base / "kovarn-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  scratch_folder = folder;
  std::atexit(remove_scratch_folder);
  std::filesystem::create_directories(scratch_folder + "/g/rooms");
  std::filesystem::create_directories(scratch_folder + "/g/gfx");
  write(scratch_folder + "/g/gfx/PIC.gfx", "040 000 602 244 014\r\n100 100 200 200 004\r\n");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = make_scratch_folder();
  (void)ready;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cr = input.find('\r');
  const std::string label = input.substr(0, cr);
  const std::string content = cr == std::string::npos ? std::string() : input.substr(cr + 1);
  write(scratch_folder + "/g/rooms/r.rm", content);
  write(scratch_folder + "/g/act.vor", content);

  kovarn::ScriptedHost host;
  host.type("n\rx\ry\r");
  kovarn::Console console(host);
  console.open_screen();
  kovarn::Game game(console, scratch_folder);
  game.state.game_name = "g";
  game.state.room_name = "r";
  game.inventory.replace("\r\nLAMP\r\n");
  game.room_file = kovarn::ScriptFile::open(scratch_folder + "/g/rooms/r.rm");
  if (!game.room_file) return 0;
  try {
    if (!label.empty() && label.front() == '&') {
      game.timers.replace("00 " + label.substr(1) + "\r\n00 $" + label.substr(1) + "\r\n");
      kovarn::tick_timers(game);
    } else {
      game.timers.replace("");
      kovarn::find_action(game, label);
    }
  } catch (const kovarn::ProgramEnd&) {
    // LOSE, WIN, a missing drawing or the end of the scripted keys end the program: fine.
  }
  return 0;
}
