// What every main of kovarn, kovarn-gfx and kovarn-run shares: running a program to its end,
// however it ends, and turning that end into the exit status.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.h"
#include "files/folder_lock.h"

namespace kovarn {

// Runs program and returns its exit status: 0 when it returns, the status of a ProgramEnd it
// throws, and 1 (after a message on standard error) for any other failure.
int run_program(std::string_view name, const std::function<void()>& program);

// When another program holds the folder's lock, shows "Another kovarn is playing in this
// folder." and ends the program (ProgramEnd, failure) without touching any file. A folder
// where no lock can be had is played in unlocked.
void require_play_folder(Console& console, const PlayFolderLock& lock);

// The usage message on standard error; returns the usage status, 2.
int usage_error(std::string_view usage);

}  // namespace kovarn
