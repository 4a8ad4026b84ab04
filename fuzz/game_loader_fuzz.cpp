// libFuzzer target: loading a game from an arbitrary header int.vor, whose starting room may or
// may not be one of the game's rooms, then a LOOK and QUIT.
#include <cstdint>
#include <string>

#include "fuzz_folder.h"
#include "fuzz_play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  static const bool ready = [] {
    fuzzing::write("g/rooms/start.rm", "[KOVARN ROOM]\r\nStart\r\n&DESC\r\nA room.\r\n%H\r\n");
    fuzzing::write("g/act.vor", "@HELP\r\nSAY Help.\r\nEND\r\n");
    return true;
  }();
  (void)ready;
  fuzzing::write("g/int.vor", std::string(reinterpret_cast<const char*>(data), size));
  fuzzing::play_game("xlook\rhelp\rquit\r");
  return 0;
}
