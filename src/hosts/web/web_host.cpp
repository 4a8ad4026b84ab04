// The web front end's C++ half: the key queue, the frame hand-over and the waits.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include "console/cp437.h"
#include "console/screen.h"
#include "hosts/web/web_keys.h"

// The page's side, in web_host.js. The two waits suspend the program until the page resumes it.
extern "C" {
void kovarn_web_attach(kovarn::WebHost* host, const std::uint32_t* palette,
                       const std::uint16_t* cp437);
void kovarn_web_paint(const std::uint8_t* pixels, int caret_row, int caret_column, int insert,
                      int visible, int colour);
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

constexpr std::size_t key_buffer_limit = 256;      // pressed keys beyond this are dropped
constexpr std::size_t pointer_buffer_limit = 256;  // further mouse events push out the oldest

}  // namespace

// The page also gets the colours of the palette and the characters of code page 437, so that
// it draws and shows text exactly as the console does.
WebHost::WebHost() {
  kovarn_web_attach(this, Screen::palette.data(), cp437_characters.data());
}

WebHost::~WebHost() {
  kovarn_web_attach(nullptr, nullptr, nullptr);
}

void WebHost::paint() {
  if (frame_ == nullptr || frame_painted_) return;
  const Screen::Caret& caret = frame_->caret();
  kovarn_web_paint(frame_->pixels().data(), caret.row, caret.column, caret.insert ? 1 : 0,
                   caret.visible ? 1 : 0, frame_->colour());
  frame_painted_ = true;
}

void WebHost::flush() {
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
  pointer_wanted_ = true;
  if (pointer_events_.empty()) return std::nullopt;
  const PointerEvent event = pointer_events_.front();
  pointer_events_.pop_front();
  return event;
}

void WebHost::pointer(const PointerEvent& event) {
  if (!pointer_wanted_) return;
  if (event.kind == PointerEvent::Kind::move && !pointer_events_.empty() &&
      pointer_events_.back().kind == PointerEvent::Kind::move) {
    pointer_events_.back() = event;
    return;
  }
  if (pointer_events_.size() >= pointer_buffer_limit) pointer_events_.pop_front();
  pointer_events_.push_back(event);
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
