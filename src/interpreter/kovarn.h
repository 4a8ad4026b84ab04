// The game interpreter kovarn: start-up, the game prompt, and everything a game does once it is
// loaded. run_kovarn returns when the program ends normally; every other end is a ProgramEnd.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "files/file_store.h"
#include "interpreter/play_observer.h"

namespace kovarn {

// root is the folder the player plays in: the game folders, the welcome picture and the working
// files are found there (the programs pass the current directory), through the store. An
// observer, when given, is told what every game played does.
void run_kovarn(Console& console, const std::filesystem::path& root,
                PlayObserver* observer = nullptr, FileStore& files = disk_store());

}  // namespace kovarn
