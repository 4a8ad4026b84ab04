// The window front end of kovarn and kovarn-gfx: the 640 x 480 screen in a window scaled by a
// whole factor, keys from the keyboard (with the user's layout), and a beep. SDL stays inside
// this folder: the interface below names no SDL type.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/host.h"

namespace kovarn {

class SdlHost : public Host {
 public:
  // Opens the window; std::runtime_error when there is no display to open it on.
  explicit SdlHost(std::string_view title);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Presents the frame, at most once per display refresh: a call that comes sooner waits (on
  // the event queue) for the rest of the frame period.
  void show(const Screen& screen) override;
  std::string poll_key() override;
  // Waits for a new key press; keys pressed earlier and still waiting do not count.
  void wait_key() override;
  std::string read_key() override;
  // About 100 ms of square wave; silent when no sound device opens.
  void beep() override;

  // Keeps the final frame on view until a key is pressed or the window is closed, so a closing
  // message can be read before the window goes.
  void hold(const Screen& screen);

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace kovarn
