// The web front end's C++ half: the key queue, the frame hand-over and the waits.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "console/screen.h"
#include "hosts/web/web_keys.h"

// The page's side, in web_host.js. The two waits suspend the program until the page resumes it.
extern "C" {
void kovarn_web_attach(kovarn::WebHost* host, const std::uint32_t* palette,
                       const std::uint16_t* cp437);
void kovarn_web_paint(const std::uint32_t* canvas, int top, int bottom, int caret_row,
                      int caret_column, int insert, int visible, int colour);
void kovarn_web_wait_event(int any_key);
void kovarn_web_next_frame();
void kovarn_web_beep();
void kovarn_web_transcript(const char* bytes, std::size_t length, int kind);
}

// Called by the page with the address it got from kovarn_web_attach.
extern "C" {
EMSCRIPTEN_KEEPALIVE void kovarn_web_key_pressed(kovarn::WebHost* host, const char* key, int ctrl,
                                                 int alt, int shift) {
  host->key_pressed(key, ctrl != 0, alt != 0, shift != 0);
}

EMSCRIPTEN_KEEPALIVE void kovarn_web_type(kovarn::WebHost* host, const char* utf8) {
  host->type(utf8);
}

// kind: 0 move, 1 press, 2 release, 3 leave.
EMSCRIPTEN_KEEPALIVE void kovarn_web_pointer(kovarn::WebHost* host, int kind, int x, int y) {
  if (kind < 0 || kind > 3) return;
  host->pointer({static_cast<kovarn::PointerEvent::Kind>(kind), x, y});
}
}

namespace kovarn {

namespace {

constexpr std::size_t key_buffer_limit = 256;  // pressed keys beyond this are dropped
constexpr int row_bytes = Screen::width;
// Rows of one paint looked for further down in vain before only the last distance found is
// tried: enough for the rows above a scrolled window, and a picture drawn anew (where no row
// moved) costs no more than this many searches.
constexpr int searches_per_paint = 4 * Screen::cell_height;

// Compared eight pixels at a time (the C library's memcmp goes byte by byte here).
bool same_row(const std::uint8_t* a, const std::uint8_t* b) {
  for (int i = 0; i < row_bytes; i += 8) {
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::memcpy(&left, a + i, sizeof left);
    std::memcpy(&right, b + i, sizeof right);
    if (left != right) return false;
  }
  return true;
}

}  // namespace

// The page also gets the colours of the palette and the characters of code page 437, so that
// it draws and shows text exactly as the console does.
WebHost::WebHost() {
  // 0xRRGGBB as the canvas's bytes R, G, B, A in memory order (WebAssembly is little-endian).
  for (std::size_t i = 0; i < canvas_colours_.size(); ++i) {
    const std::uint32_t rgb = Screen::palette[i];
    canvas_colours_[i] = 0xff000000u | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
  }
  kovarn_web_attach(this, Screen::palette.data(), cp437_characters.data());
}

WebHost::~WebHost() {
  kovarn_web_attach(nullptr, nullptr, nullptr);
}

void WebHost::set_painting(bool painting) {
  painting_ = painting;
  if (painting_) paint();
}

void WebHost::paint() {
  if (frame_ == nullptr || frame_painted_ || !painting_) return;
  const auto [top, bottom] = update_canvas(*frame_);
  const Screen::Caret& caret = frame_->caret();
  kovarn_web_paint(canvas_.data(), top, bottom, caret.row, caret.column, caret.insert ? 1 : 0,
                   caret.visible ? 1 : 0, frame_->colour());
  frame_painted_ = true;
}

int WebHost::moved_from(const std::uint8_t* row, int y, int& searches_left) const {
  const std::uint8_t* shown = shown_.data() + y * row_bytes;
  const auto found_at = [&](int distance) {
    return distance > 0 && y + distance < Screen::height &&
           same_row(row, shown + distance * row_bytes);
  };
  if (found_at(scrolled_by_)) return scrolled_by_;
  if (searches_left == 0) return 0;
  for (int distance = Screen::cell_height; y + distance < Screen::height;
       distance += Screen::cell_height) {
    if (distance != scrolled_by_ && found_at(distance)) return distance;
  }
  --searches_left;
  return 0;
}

// A command mostly scrolls the text window and leaves the picture as it was: the rows that
// moved are found a whole number of text lines further down, where the last one was found, and
// are copied in the canvas's colours (going down the screen, the rows below are still as
// shown). Only rows that show something new are converted.
std::pair<int, int> WebHost::update_canvas(const Screen& screen) {
  const std::uint8_t* pixels = screen.pixels().data();
  const bool first = shown_.empty();
  if (first) {
    shown_.resize(Screen::width * Screen::height);
    canvas_.resize(Screen::width * Screen::height);
  }
  int top = -1;
  int bottom = -1;
  int searches_left = searches_per_paint;
  for (int y = 0; y < Screen::height; ++y) {
    const std::uint8_t* row = pixels + y * row_bytes;
    std::uint8_t* shown = shown_.data() + y * row_bytes;
    if (!first && same_row(row, shown)) continue;
    if (top < 0) top = y;
    bottom = y;
    std::uint32_t* out = canvas_.data() + y * Screen::width;
    const int from = first ? 0 : moved_from(row, y, searches_left);
    if (from > 0) {
      scrolled_by_ = from;
      std::memcpy(out, out + from * Screen::width, Screen::width * sizeof(std::uint32_t));
    } else {
      for (int x = 0; x < Screen::width; ++x) out[x] = canvas_colours_[row[x] & 15];
    }
    std::memcpy(shown, row, row_bytes);
  }
  return {top, bottom};
}

void WebHost::flush() {
  painting_ = true;  // the program's last frame is shown, a replay or not
  paint();
  pass_transcript();
}

void WebHost::pass_transcript() {
  end_status_line();
  for (const Piece& piece : transcript_) {
    kovarn_web_transcript(piece.bytes.data(), piece.bytes.size(), static_cast<int>(piece.kind));
  }
  transcript_.clear();
}

// A wait for any key (Press any key...) is told from one for a key of a line being typed, so
// the page can offer its Continue button.
void WebHost::wait_for_event(bool any_key) {
  paint();
  pass_transcript();
  waited_since_show_ = true;
  if (before_wait_) before_wait_();
  kovarn_web_wait_event(any_key ? 1 : 0);
}

void WebHost::wait_for_frame() {
  pass_transcript();
  if (before_wait_) before_wait_();
  kovarn_web_next_frame();
}

void WebHost::show(const Screen& screen) {
  frame_ = &screen;
  frame_painted_ = false;
  if (!keys_.empty()) return;
  paint();
  if (!waited_since_show_) wait_for_frame();
  waited_since_show_ = false;
}

std::string WebHost::poll_key() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front().text);
  keys_.pop_front();
  return key;
}

void WebHost::wait_key() {
  if (!keys_.empty() && keys_.front().typed) return;
  const std::uint64_t before = presses_;
  while (presses_ == before) wait_for_event(true);
}

std::string WebHost::read_key() {
  while (keys_.empty()) wait_for_event(false);
  return poll_key();
}

std::optional<PointerEvent> WebHost::poll_pointer() {
  return pointer_events_.take();
}

void WebHost::pointer(const PointerEvent& event) {
  pointer_events_.add(event);
}

void WebHost::beep() {
  kovarn_web_beep();
}

void WebHost::add_piece(Kind kind, std::string_view bytes) {
  if (transcript_.empty() || transcript_.back().kind != kind) transcript_.push_back({{}, kind});
  transcript_.back().bytes.append(bytes);
}

void WebHost::end_status_line() {
  if (!in_status_line_) return;
  in_status_line_ = false;
  transcript_.push_back({status_screen_->row_text(status_row_), Kind::status_line});
}

void WebHost::transcript(std::string_view bytes) {
  const bool status = status_screen_ != nullptr && status_screen_->colour() == status_colour_ &&
                      status_screen_->window_top() == status_row_;
  if (status) {
    in_status_line_ = true;
    add_piece(Kind::status_bytes, bytes);
    return;
  }
  end_status_line();
  add_piece(Kind::printed, bytes);
}

void WebHost::typed_line(std::string_view line) {
  end_status_line();
  transcript_.push_back({std::string(line) + "\n", Kind::typed});
}

void WebHost::window_blanked(int line_breaks) {
  end_status_line();
  add_piece(Kind::blanked, std::string(static_cast<std::size_t>(line_breaks), '\n'));
}

void WebHost::set_status_line(const Screen& screen, int row, int colour) {
  status_screen_ = &screen;
  status_row_ = row;
  status_colour_ = colour;
}

void WebHost::picture_shown(std::string_view name) {
  end_status_line();
  transcript_.push_back({std::string(name), Kind::picture});
}

void WebHost::key_pressed(std::string_view key, bool ctrl, bool alt, bool shift) {
  ++presses_;
  std::string text = key_of_browser_press(key, ctrl, alt, shift);
  if (!text.empty() && keys_.size() < key_buffer_limit) keys_.push_back({std::move(text), false});
}

void WebHost::type(std::string_view utf8) {
  for (std::string& key : keys_of_typed_text(utf8)) {
    ++presses_;
    keys_.push_back({std::move(key), true});
  }
}

}  // namespace kovarn
