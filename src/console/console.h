// The screen console both programs draw on and read keys from: the Screen's operations, the
// keyboard (poll_key, wait_key), and prompt_line with its line editor, over one Host.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "console/screen.h"

namespace kovarn {

class Console {
 public:
  explicit Console(Host& host) : host_(host) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Host& host() { return host_; }

  void open_screen() { screen_.open_screen(); }
  void clear_screen() { screen_.clear_screen(); }
  void set_text_window(int top, int bottom) { screen_.set_text_window(top, bottom); }
  void locate(int row, int column) { screen_.locate(row, column); }
  int cursor_row() const { return screen_.cursor_row(); }
  void set_colour(int colour) { screen_.set_colour(colour); }

  // Prints s (and a line break when asked) and copies it to the host's transcript.
  void print_text(std::string_view s, bool line_break = false);
  // What printing line_breaks line breaks does once they have scrolled every row of the text
  // window away: the window blanked at once, the line breaks in the transcript. The cursor
  // does not move.
  void blank_window(int line_breaks);

  void draw_line(double x1, double y1, double x2, double y2,
                 std::int64_t colour = Screen::foreground) {
    screen_.draw_line(x1, y1, x2, y2, colour);
  }
  void draw_box(double x1, double y1, double x2, double y2,
                std::int64_t colour = Screen::foreground) {
    screen_.draw_box(x1, y1, x2, y2, colour);
  }
  void fill_box(double x1, double y1, double x2, double y2,
                std::int64_t colour = Screen::foreground) {
    screen_.fill_box(x1, y1, x2, y2, colour);
  }

  // One waiting key as text ("" when none; "\0" + scan code for extended keys). Never waits.
  std::string poll_key() { return host_.poll_key(); }
  // One waiting mouse event, or none. Never waits.
  std::optional<PointerEvent> poll_pointer() { return host_.poll_pointer(); }
  // Shows the frame and waits for the next key press; takes no key.
  void wait_key();
  // Waits for a key press as wait_key does and takes the key. Ctrl-C or Ctrl-Break prints
  // "*Break*" and ends the program (ProgramEnd with break_key), as at a prompt.
  void take_key_press();
  // Shows the frame to the user (the editor calls it once per pass).
  void show() { host_.show(screen_); }
  void beep();
  // The caption beside the screen, such as the window's title (see Host::set_caption).
  void set_caption(std::string_view caption) { host_.set_caption(caption); }

  // Writes the prompt, lets the player edit one line (at most 255 characters) and returns it
  // raw after Enter, the cursor at column 1 of the next row. Ctrl-C or Ctrl-Break prints
  // "*Break*" and ends the program (ProgramEnd with break_key).
  std::string prompt_line(std::string_view prompt);

  // prompt_line turned into a text answer (or a number answer); a refused line prints a line
  // break, "Redo from start" and a line break, and the prompt is shown again.
  std::string prompt_text(std::string_view prompt);
  double prompt_number(std::string_view prompt);

 private:
  Host& host_;
  Screen screen_;
};

}  // namespace kovarn
