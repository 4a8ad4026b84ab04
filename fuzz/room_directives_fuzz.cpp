// libFuzzer target: a room file of arbitrary text as the starting room: its description's
// directives on entry and for LOOK, its actions and timers over a few commands.
#include <cstdint>
#include <string>

#include "fuzz_folder.h"
#include "fuzz_play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  static const bool ready = [] {
    fuzzing::write("g/int.vor", "[KOVARN]\r\nFuzz\r\nr\r\n\r\n100\r\n");
    fuzzing::write("g/rooms/other.rm", "[KOVARN ROOM]\r\nOther\r\n&DESC\r\nElsewhere.\r\n%H\r\n");
    fuzzing::write("g/gfx/pic.gfx", "041 001 600 243 012\r\n");
    fuzzing::write("g/act.vor", "[TIMER]\r\n&$T\r\nSAY tick\r\nEND\r\n");
    return true;
  }();
  (void)ready;
  fuzzing::write("g/rooms/r.rm", std::string(reinterpret_cast<const char*>(data), size));
  fuzzing::play_game("xkkklook\rtake lamp\ron\rgo\rinv\rn\rquit\r");
  return 0;
}
