// libFuzzer target: LOAD of a savegame of arbitrary files. The input is the savegame's .inv,
// .tim and .sav, separated by the byte 0xFF. A LOAD either restores the savegame and enters its
// room without a word, or changes nothing at all and says the savegame is not found.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "fuzz_folder.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/game_state.h"
#include "interpreter/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  static const bool ready = [] {
    fuzzing::write("g/rooms/hall.rm", "[KOVARN ROOM]\r\nHall\r\n&DESC\r\n%H\r\n");
    fuzzing::write("g/rooms/cellar.rm", "not a room\r\n");
    return true;
  }();
  (void)ready;
  std::string parts[3];
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && part < 2) {
      ++part;
    } else {
      parts[part] += static_cast<char>(data[i]);
    }
  }
  fuzzing::write("g/saves/F.inv", parts[0]);
  fuzzing::write("g/saves/F.tim", parts[1]);
  fuzzing::write("g/saves/F.sav", parts[2]);
  ScriptedHost host;
  Console console(host);
  Game game(console, fuzzing::folder());
  game.state.game_name = "g";
  game.state.room_name = "hall";
  game.state.score = 5;
  game.state.steps = 9;
  game.inventory.replace("\r\nlamp\r\n");
  game.timers.replace("12 X\r\n");
  const GameState before = game.state;
  try {
    const Outcome outcome = load_savegame(game, "F");
    const bool unchanged = game.inventory.text() == "\r\nlamp\r\n" &&
                           game.timers.text() == "12 X\r\n" && game.state.score == before.score &&
                           game.state.steps == before.steps &&
                           game.state.room_name == before.room_name;
    if (outcome.next == Outcome::Next::carry_on) {
      if (!unchanged || host.transcript_text() != "Savegame F not found.\n") std::abort();
    } else if (outcome.room != game.state.room_name || !host.transcript_text().empty()) {
      std::abort();  // a restored savegame goes to its own room, without a word
    }
  } catch (const ProgramEnd&) {
    // A working file that cannot be written ends the program: not expected here.
    std::abort();
  }
  return 0;
}
