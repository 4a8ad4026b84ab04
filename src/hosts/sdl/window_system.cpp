// The window manager and the window frame on X11, read from the properties the window manager
// keeps on the root window and on ours. Xlib stays in this file.
#include "hosts/sdl/window_system.h"

#include <SDL_syswm.h>

#include <cstring>
#include <optional>
#include <vector>

namespace kovarn {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

struct X11Window {
  Display* display;
  Window window;
};

std::optional<X11Window> x11_window_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return X11Window{info.info.x11.display, info.info.x11.window};
}

// The 32-bit items of a window's property, empty when it has none of that type.
std::vector<long> property(Display* display, Window window, const char* name, Atom type) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                         &actual_type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (actual_type == type && format == 32) {
      items.resize(count);
      std::memcpy(items.data(), data, count * sizeof(long));
    }
    XFree(data);
  }
  return items;
}

// A property read of a window that does not exist must not end the program.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

bool wm_running(Display* display) {
  std::vector<long> check =
      property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty()) return false;
  XSync(display, False);
  auto* old_handler = XSetErrorHandler(ignore_x_error);
  const auto child = static_cast<Window>(check[0]);
  std::vector<long> own = property(display, child, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  XSync(display, False);
  XSetErrorHandler(old_handler);
  return !own.empty() && static_cast<Window>(own[0]) == child;
}

bool wm_supports(Display* display, const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  for (long atom : property(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM)) {
    if (static_cast<Atom>(atom) == wanted) return true;
  }
  return false;
}

#endif

}  // namespace

bool window_manager_running(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (auto x11 = x11_window_of(window)) return wm_running(x11->display);
#else
  (void)window;
#endif
  return true;
}

WindowFrame frame_of_hidden_window(SDL_Window* window) {
  WindowFrame frame;
#if defined(SDL_VIDEO_DRIVER_X11)
  auto x11 = x11_window_of(window);
  if (!x11) return frame;
  Display* display = x11->display;
  if (!wm_running(display) || !wm_supports(display, "_NET_REQUEST_FRAME_EXTENTS")) return frame;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = x11->window;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &request);
  XFlush(display);
  // The answer is a property on our window; it comes within a few milliseconds.
  constexpr int tries = 25, pause_ms = 10;
  for (int i = 0; i < tries; ++i) {
    std::vector<long> extents = property(display, x11->window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() == 4) {
      frame.left = static_cast<int>(extents[0]);
      frame.right = static_cast<int>(extents[1]);
      frame.top = static_cast<int>(extents[2]);
      frame.bottom = static_cast<int>(extents[3]);
      return frame;
    }
    SDL_Delay(pause_ms);
  }
#else
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    frame = WindowFrame{top, left, bottom, right};
  }
#endif
  return frame;
}

}  // namespace kovarn
