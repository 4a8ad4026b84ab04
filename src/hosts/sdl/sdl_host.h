// The window front end of kovarn and kovarn-gfx: the 640 x 480 screen in a window scaled by a
// whole factor (Alt+Enter switches to full screen and back), keys from the keyboard (with the
// user's layout), the mouse over the screen, a beep, and the caption as the window's title. SDL
// stays inside this folder: the interface below names no SDL type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/host.h"

namespace kovarn {

// A window icon: width x height pixels from the top left, each 0xAARRGGBB.
struct WindowIcon {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
};

class SdlHost : public Host {
 public:
  // Opens the window with its title and icon, at the largest whole multiple of 640 x 480 that
  // fits, with the window manager's frame, into the display's usable area (at least 1x);
  // std::runtime_error when there is no display to open it on.
  SdlHost(std::string_view title, const WindowIcon& icon);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Presents the frame, at most once per display refresh: a call that comes sooner waits (on
  // the event queue) for the rest of the frame period.
  void show(const Screen& screen) override;
  std::string poll_key() override;
  // The left button's presses and releases and the mouse's moves over the 640 x 480 screen (in
  // its pixels, through the window's scale and borders), kept from the first call on.
  std::optional<PointerEvent> poll_pointer() override;
  // Waits for a new key press; keys pressed earlier and still waiting do not count. Shift,
  // Ctrl or Alt pressed during the wait is a press of its own: a key pressed while it is held
  // belongs to that press and is discarded (but for Ctrl+C and Ctrl+Break, which wait for the
  // caller to take them as Break), as is every further key until it is released; with nothing
  // else pressed, it ends the wait when released. Alt+Enter (full screen) ends no wait.
  void wait_key() override;
  std::string read_key() override;
  // About 100 ms of square wave; silent, and quiet on standard error, when no sound device
  // opens.
  void beep() override;
  // The window's title (at most 255 characters of it), from code page 437 to Unicode.
  void set_caption(std::string_view caption) override;

  // Keeps the final frame on view until a key is pressed or the window is closed, so a closing
  // message can be read before the window goes.
  void hold(const Screen& screen);

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace kovarn
