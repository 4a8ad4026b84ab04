// What SDL does not tell the window front end about the desktop it runs on: whether a window
// manager is there to make a window full screen, and the frame (title bar and borders) that it
// puts round a window, asked before the window is shown so its first size can allow for it.
#pragma once

#include <SDL.h>

namespace kovarn {

struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// True when a window manager runs (on X11: the window its _NET_SUPPORTING_WM_CHECK names
// exists). On other video systems the compositor is the window manager: always true.
bool window_manager_running(SDL_Window* window);

// The frame the window manager puts round the window, which must not be shown yet: asked for and
// waited for (at most a quarter of a second) where the window manager answers such requests.
// All zero without a window manager.
WindowFrame frame_of_hidden_window(SDL_Window* window);

}  // namespace kovarn
