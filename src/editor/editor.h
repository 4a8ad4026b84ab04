// The drawing editor kovarn-gfx: its screen, its key loop and its drawing store. run_editor
// returns when the user quits with "M" answered "Y"; every other end is a ProgramEnd.
#pragma once

#include "console/console.h"

namespace kovarn {

void run_editor(Console& console);

}  // namespace kovarn
