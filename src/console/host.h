// The small interface every front end (window, stream, scripted test host) implements. The
// console owns layout, pixels and line editing; a host only shows frames, reports keys, beeps
// and may show a caption. Keys are text: one character for an ordinary key, or two (character
// code 0, then the PC scan code) for keys such as arrows.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kovarn {

class Screen;

// PC keyboard scan codes of the extended keys the console understands.
namespace scan {
inline constexpr char home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                      page_down = 81, insert = 82, del = 83, ctrl_left = 115, ctrl_right = 116,
                      ctrl_end = 117, ctrl_home = 119;
}  // namespace scan

// Makes the two-character text of an extended key.
inline std::string extended_key(char scan_code) {
  return std::string{'\0', scan_code};
}

// What the mouse did over the screen, in screen pixels: moved, its (left) button pressed or
// released, or it left the screen. A release outside the screen comes at the nearest pixel on
// it; a leave has no pixel.
struct PointerEvent {
  enum class Kind { move, press, release, leave };
  Kind kind = Kind::move;
  int x = 0;
  int y = 0;
  bool operator==(const PointerEvent&) const = default;
};

// The mouse events a front end keeps for poll_pointer: none until the first poll asks for them,
// a move merged into a move still waiting, and past a limit the oldest pushed out.
class PointerQueue {
 public:
  void add(const PointerEvent& event) {
    if (!wanted_) return;
    if (event.kind == PointerEvent::Kind::move && !events_.empty() &&
        events_.back().kind == PointerEvent::Kind::move) {
      events_.back() = event;
      return;
    }
    if (events_.size() >= limit) events_.pop_front();
    events_.push_back(event);
  }
  // The oldest waiting event, if any; from now on events are kept.
  std::optional<PointerEvent> take() {
    wanted_ = true;
    if (events_.empty()) return std::nullopt;
    const PointerEvent event = events_.front();
    events_.pop_front();
    return event;
  }

 private:
  static constexpr std::size_t limit = 256;
  bool wanted_ = false;
  std::deque<PointerEvent> events_;
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the screen's current frame. Called before every wait for a key, and by the editor once
  // per pass of its key loop: a window host paces such calls to the display's refresh rate.
  virtual void show(const Screen& screen) = 0;

  // Removes and returns one waiting key, or "" when none waits. Never waits for a key to come,
  // except where the front end defines every poll as taking the next key (the stream front end
  // in editor mode).
  virtual std::string poll_key() = 0;

  // Blocks until a key is waiting (without taking it) for the stream front end; until a new key
  // press (a shift key alone included) for the window. Keys already waiting in the window's
  // buffer do not end the wait.
  virtual void wait_key() = 0;

  // Blocks until a key waits, then removes and returns it (used by line entry).
  virtual std::string read_key() = 0;

  // Removes and returns one waiting mouse event; never waits. Front ends without a mouse have
  // none. Only the editor asks: a front end keeps mouse events only once it has been asked.
  virtual std::optional<PointerEvent> poll_pointer() { return std::nullopt; }

  // A short beep; silent where there is no sound.
  virtual void beep() = 0;

  // Everything the program writes to its text screen, in order: printed characters as their
  // bytes, line breaks as "\n", a line typed at a prompt as it stands when Enter is pressed
  // followed by "\n", a beep as "\a". The stream front end copies it to standard output.
  virtual void transcript(std::string_view bytes) { (void)bytes; }

  // Names the program and what it shows, in the screen's characters (code page 437 bytes), for
  // a title bar beside the 640 x 480 screen: the window shows it as its title. Nothing else
  // depends on it; front ends without a title bar ignore it.
  virtual void set_caption(std::string_view caption) { (void)caption; }

  // A line accepted at a prompt, as it stands when Enter is pressed: by default the line and
  // "\n" go to the transcript. A front end that tells typed text from printed text (the web
  // page's text view) takes them here.
  virtual void typed_line(std::string_view line) {
    transcript(line);
    transcript("\n");
  }

  // The text window blanked at once, standing for line_breaks line breaks: by default they go
  // to the transcript. A front end that shows the text apart from the screen (the web page's
  // text view) takes them here, to leave out the blank run a clear would be.
  virtual void window_blanked(int line_breaks) {
    transcript(std::string(static_cast<std::size_t>(line_breaks), '\n'));
  }
};

// Every host method that waits may end the program by throwing ProgramEnd: input_ended when the
// key source is exhausted, break_key when the window is closed.

}  // namespace kovarn
