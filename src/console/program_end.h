// The one way out of a program: throwing ProgramEnd unwinds to main, closing every file on the
// way (RAII), and main returns its status.
#pragma once

namespace kovarn {

enum class ExitStatus : int {
  normal = 0,       // QUIT, a declined "Try again", "M" answered "Y" in the editor
  failure = 1,      // "Game ... not found.", "Room ... not found.", "Graphic ... not found."
  usage = 2,        // an unknown command-line option
  input_ended = 3,  // standard input ended while a key or a line was wanted
  break_key = 130,  // Ctrl-C / Ctrl-Break at a line prompt ("*Break*"), or the window closed
};

struct ProgramEnd {
  ExitStatus status = ExitStatus::normal;
};

}  // namespace kovarn
