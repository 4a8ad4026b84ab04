// Rooms: entering a room (its file "./<game>/rooms/<name>.rm" opened as the current room file,
// the status line, the description with its directives, then the room's command loop) and the
// LOOK display of the description.
#pragma once

#include <string>

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// Makes name the current room, shows it and runs its command loop. Returns how the room was
// left (another room, a restart), or room_not_recognized when the file's first script line is
// not "[KOVARN ROOM]" (the file is closed again and nothing is shown). A room file that is
// missing or ends too soon prints "Room " + name + " not found." and ends the program.
Outcome enter_room(Game& game, const std::string& name);

// The LOOK display of the current room file: rewound, description shown again without the
// effects of "%G", "%R", "%T", "%D" and "%P".
void look_room(Game& game);

// Prints "Room " + the current room name + " not found." and ends the program (failure).
[[noreturn]] void room_not_found(Game& game);

}  // namespace kovarn
