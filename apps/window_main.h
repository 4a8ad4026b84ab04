// The main of both window programs: no arguments, one window, the program run to its end.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.h"
#include "hosts/sdl/sdl_host.h"

namespace kovarn {

// Opens the window titled name, with its icon, and runs program on its console; returns the exit
// status. A program that ends with a failure message keeps its window until a key is pressed, so
// the message can be read.
int run_in_window(std::string_view name, const WindowIcon& icon, int argc,
                  const std::function<void(Console&)>& program);

}  // namespace kovarn
