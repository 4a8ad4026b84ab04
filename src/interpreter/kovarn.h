// The game interpreter kovarn: start-up, the game prompt, and everything a game does once it is
// loaded. run_kovarn returns when the program ends normally; every other end is a ProgramEnd.
#pragma once

#include "console/console.h"

namespace kovarn {

void run_kovarn(Console& console);

}  // namespace kovarn
