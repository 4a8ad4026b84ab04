// The web page's front end: the screen drawn into the page's canvas, keys from the page's key
// events and from its type(), the beep through Web Audio, the transcript handed to the page,
// which shows it in its text view: each piece marked as printed text, a typed line, the status
// line, a blanked window or a picture shown. Its JavaScript half is web_host.js. A wait for a key
// suspends the program (ASYNCIFY) and gives the browser back its event loop until the page hands
// over a key.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host.h"

namespace kovarn {

class WebHost : public Host {
 public:
  // Tells the page this host's address, which it passes back with every key.
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Takes the frame to show. It reaches the canvas when the program next waits for a key, or at
  // once when no key waits; a loop that shows frames without waiting for keys (the editor's)
  // is paced to the display's refresh.
  void show(const Screen& screen) override;
  std::string poll_key() override;
  // Waits for a new key press (Shift alone included) or a key given to type(); keys pressed
  // earlier and still waiting do not end the wait, keys given to type() do.
  void wait_key() override;
  std::string read_key() override;
  // Mouse events handed over by pointer(), kept from the first call on.
  std::optional<PointerEvent> poll_pointer() override;
  // A short square-wave tone through Web Audio.
  void beep() override;
  void transcript(std::string_view bytes) override;
  // The accepted line goes to the page marked as typed, so the text view does not read it out
  // again.
  void typed_line(std::string_view line) override;
  // The line breaks go to the transcript, marked so that the text view leaves them out.
  void window_blanked(int line_breaks) override;

  // Hands the frame last shown to the canvas if it has not reached it yet, painting or not; for
  // the program's end.
  void flush();

  // While the page replays commands, no frame reaches the canvas; once painting goes on again,
  // the frame last shown does, whole.
  void set_painting(bool painting);

  // Called each time before the program is suspended to wait (for a key, or for the next frame
  // in the editor's loop): the page writes what the program keeps to the browser's storage
  // during the wait, so work done here is kept with it.
  void set_before_wait(std::function<void()> before_wait) { before_wait_ = std::move(before_wait); }

  // Text printed in colour on a window that starts at row is the status line: it goes to the
  // transcript as it is, and the text view gets the status row's text once it is drawn. The
  // host reads the row from screen, the console's screen.
  void set_status_line(const Screen& screen, int row, int colour);
  // A picture of the game shown (its name, as gfx/NAME.gfx), for the text view's description.
  void picture_shown(std::string_view name);

  // From the page: a key pressed on the keyboard (the browser's key name and modifiers).
  void key_pressed(std::string_view key, bool ctrl, bool alt, bool shift);
  // From the page's type(): keys as kovarn-run reads them from standard input.
  void type(std::string_view utf8);
  // From the page: the mouse over the screen, in screen pixels (a program's main listens).
  void pointer(const PointerEvent& event);

  // Where captions go (the editor's main shows them as the page's title); by default nowhere.
  void set_caption_handler(std::function<void(std::string_view)> handler) {
    caption_handler_ = std::move(handler);
  }
  void set_caption(std::string_view caption) override {
    if (caption_handler_) caption_handler_(caption);
  }

 private:
  struct Key {
    std::string text;
    bool typed = false;  // given to type(), not pressed
  };
  void paint();
  // Brings canvas_ up to the frame: the rows that changed since the last paint, each copied from
  // a row of the canvas that showed the same pixels (the text window scrolled) or converted to
  // the canvas's colours. Returns the first and last row changed, or -1, -1.
  std::pair<int, int> update_canvas(const Screen& screen);
  // How many rows further down the canvas shows the pixels of row (for row y of the frame),
  // looked for a whole number of text lines away; 0 where none does. A search in vain uses up
  // one of searches_left; with none left, only the distance found last is tried.
  int moved_from(const std::uint8_t* row, int y, int& searches_left) const;
  // Hands the transcript gathered since the last wait to the page, in one piece per kind.
  void pass_transcript();
  void wait_for_event(bool any_key);
  void wait_for_frame();

  std::deque<Key> keys_;
  PointerQueue pointer_events_;
  std::function<void(std::string_view)> caption_handler_;
  std::uint64_t presses_ = 0;  // key presses (and typed keys) seen so far, for wait_key
  const Screen* frame_ = nullptr;
  bool frame_painted_ = true;
  bool painting_ = true;
  // The frame as the canvas was last given it: its pixels, and the same in the canvas's colours
  // (R, G, B, A bytes); empty before the first paint.
  std::vector<std::uint8_t> shown_;
  std::vector<std::uint32_t> canvas_;
  std::array<std::uint32_t, 16> canvas_colours_{};
  int scrolled_by_ = 0;            // the distance in rows at which the last moved row was found
  bool waited_since_show_ = true;  // false while show() is called again without a key wait
  std::function<void()> before_wait_;
  // What the page is handed, in order; the first four kinds are the transcript's bytes.
  enum class Kind { printed, typed, status_bytes, blanked, status_line, picture };
  struct Piece {
    std::string bytes;
    Kind kind = Kind::printed;
  };
  void add_piece(Kind kind, std::string_view bytes);
  // Ends a run of status line text: the text view gets the row as it now stands.
  void end_status_line();
  std::vector<Piece> transcript_;  // not yet handed to the page
  const Screen* status_screen_ = nullptr;
  int status_row_ = 0;
  int status_colour_ = -1;
  bool in_status_line_ = false;
};

}  // namespace kovarn
