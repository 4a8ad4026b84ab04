// Rooms: entering a room (its file "./<game>/rooms/<name>.rm" opened as the current room file,
// the status line and the description with its directives) and the LOOK display of the
// description. The room's command loop is run by the driver loop once the room is shown.
#pragma once

#include <string>

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// Makes name the current room and shows it. Returns carry_on when the player is to give
// commands there, the move of a "%P" line, or room_not_recognized when the file's first script
// line is not "[KOVARN ROOM]" (the file is closed again and nothing is shown). A room file that
// is missing or ends too soon prints "Room " + name + " not found." and ends the program.
Outcome enter_room(Game& game, const std::string& name);

// The LOOK display of the current room file: rewound, description shown again without the
// effects of "%G", "%R", "%T", "%D" and "%P".
void look_room(Game& game);

// Prints "Room " + the current room name + " not found." and ends the program (failure).
[[noreturn]] void room_not_found(Game& game);

}  // namespace kovarn
