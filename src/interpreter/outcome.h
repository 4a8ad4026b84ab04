// What play does next, as a value: an operation that may move the player (a block's GOTO, a
// "%P" line, a won or lost game, a loaded savegame) returns one of these instead of calling
// into the next room, and the one driver loop in load_game acts on it. So the stack and the
// open files never grow with the number of rooms visited.
#pragma once

#include <string>
#include <utility>

namespace kovarn {

struct Outcome {
  enum class Next {
    carry_on,             // stay where play is
    enter_room,           // leave this room and enter `room`
    restart_game,         // load the game again from its header
    room_not_recognized,  // enter_room found no "[KOVARN ROOM]" marker
  };
  Next next = Next::carry_on;
  std::string room;  // for enter_room

  static Outcome carry_on() { return {}; }
  static Outcome go_to(std::string room) { return {Next::enter_room, std::move(room)}; }
  static Outcome restart_game() { return {Next::restart_game, {}}; }
  static Outcome room_not_recognized() { return {Next::room_not_recognized, {}}; }

  // True when the room (and every operation in progress in it) is being left.
  bool leaves_room() const { return next != Next::carry_on; }
};

}  // namespace kovarn
