// libFuzzer target: loading a game from an arbitrary header int.vor, whose starting room may or
// may not be one of the game's rooms, then a LOOK and QUIT.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "fuzz_folder.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/game_loading.h"
#include "interpreter/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  static const bool ready = [] {
    fuzzing::write("g/rooms/start.rm", "[KOVARN ROOM]\r\nStart\r\n&DESC\r\nA room.\r\n%H\r\n");
    fuzzing::write("g/act.vor", "@HELP\r\nSAY Help.\r\nEND\r\n");
    return true;
  }();
  (void)ready;
  fuzzing::write("g/int.vor", std::string(reinterpret_cast<const char*>(data), size));
  ScriptedHost host;
  host.type("xlook\rhelp\rquit\r");
  Console console(host);
  console.open_screen();
  Game game(console, fuzzing::folder());
  game.state.game_name = "g";
  try {
    load_game(game);
  } catch (const ProgramEnd&) {
    // QUIT, a failure message or the end of the keys: every way out is fine.
  }
  return 0;
}
