// The window icons of kovarn and kovarn-gfx, drawn by tools/pictures/icons.py and made into
// pixels at build time (tools/icongen.cpp), the same art as the installed icons.
#pragma once

#include "hosts/sdl/sdl_host.h"

namespace kovarn {

extern const WindowIcon kovarn_window_icon;
extern const WindowIcon kovarn_gfx_window_icon;

}  // namespace kovarn
