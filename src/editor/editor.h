// The drawing editor kovarn-gfx: its screen, its key loop and its drawing store. run_editor
// returns when the user quits with "M" answered "Y"; every other end is a ProgramEnd.
#pragma once

#include <filesystem>

#include "console/console.h"

namespace kovarn {

// folder is where the editor keeps its scratch file and finds the drawings named to it.
void run_editor(Console& console, const std::filesystem::path& folder);

}  // namespace kovarn
