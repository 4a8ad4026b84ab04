// The working files inv and tim must take every change: play cannot go on from a state the
// files do not hold. A change that could not be written ends the program with a message
// saying which file and why, with every file whole (each change is written whole or not at
// all).
#pragma once

#include "files/line_file.h"
#include "interpreter/game_state.h"

namespace kovarn {

// Returns when written; otherwise prints "The working file NAME could not be written: REASON."
// (the reason as the system gives it) and ends the program (failure).
void ensure_written(Game& game, const FileResult& written, const LineFile& file);

}  // namespace kovarn
