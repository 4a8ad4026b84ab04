// Key presses and text input to the console's key texts.
#include "hosts/sdl/sdl_keys.h"

#include <array>
#include <cstdint>

#include "console/host.h"

namespace kovarn {

namespace {

// The Unicode characters of code page 437's bytes 128 to 255.
constexpr std::array<std::uint16_t, 128> upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The code page 437 byte of a character, or -1.
int cp437_byte(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  for (std::size_t i = 0; i < upper_half.size(); ++i) {
    if (upper_half[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Decodes one UTF-8 character at text[pos], advancing pos; U+FFFD for a malformed sequence.
char32_t next_character(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos++);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  char32_t c = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(pos++) & 0x3F);
  }
  return c;
}

// The keypad's keys with Num Lock off, as the keys printed on them.
SDL_Keycode keypad_as_cursor_key(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_8:
      return SDLK_UP;
    case SDL_SCANCODE_KP_2:
      return SDLK_DOWN;
    case SDL_SCANCODE_KP_4:
      return SDLK_LEFT;
    case SDL_SCANCODE_KP_6:
      return SDLK_RIGHT;
    case SDL_SCANCODE_KP_7:
      return SDLK_HOME;
    case SDL_SCANCODE_KP_1:
      return SDLK_END;
    case SDL_SCANCODE_KP_9:
      return SDLK_PAGEUP;
    case SDL_SCANCODE_KP_3:
      return SDLK_PAGEDOWN;
    case SDL_SCANCODE_KP_0:
      return SDLK_INSERT;
    case SDL_SCANCODE_KP_PERIOD:
      return SDLK_DELETE;
    default:
      return SDLK_UNKNOWN;
  }
}

// PC scan codes of the cursor and function keys, plain and with Ctrl; 0 for other keys.
struct ScanCodes {
  char plain;
  char with_ctrl;
};

ScanCodes scan_codes(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return {scan::up, static_cast<char>(141)};
    case SDLK_DOWN:
      return {scan::down, static_cast<char>(145)};
    case SDLK_LEFT:
      return {scan::left, scan::ctrl_left};
    case SDLK_RIGHT:
      return {scan::right, scan::ctrl_right};
    case SDLK_HOME:
      return {scan::home, scan::ctrl_home};
    case SDLK_END:
      return {scan::end, scan::ctrl_end};
    case SDLK_PAGEUP:
      return {scan::page_up, static_cast<char>(132)};
    case SDLK_PAGEDOWN:
      return {scan::page_down, 118};
    case SDLK_INSERT:
      return {scan::insert, static_cast<char>(146)};
    case SDLK_DELETE:
      return {scan::del, static_cast<char>(147)};
    case SDLK_F11:
      return {static_cast<char>(133), static_cast<char>(137)};
    case SDLK_F12:
      return {static_cast<char>(134), static_cast<char>(138)};
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    auto n = static_cast<char>(key - SDLK_F1);
    return {static_cast<char>(59 + n), static_cast<char>(94 + n)};
  }
  return {0, 0};
}

}  // namespace

std::string key_of_press(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  SDL_Keycode code = key.sym;
  if ((key.mod & KMOD_NUM) == 0) {
    SDL_Keycode cursor_key = keypad_as_cursor_key(key.scancode);
    if (cursor_key != SDLK_UNKNOWN) code = cursor_key;
  }
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return shift ? extended_key(15) : "\t";
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_PAUSE:
    case SDLK_CANCEL:
      return ctrl ? "\x03" : "";
    default:
      break;
  }
  ScanCodes codes = scan_codes(code);
  if (codes.plain != 0) return extended_key(ctrl ? codes.with_ctrl : codes.plain);
  // Ctrl with a letter of the user's layout; AltGr (Ctrl+Alt on some systems) types text.
  if (ctrl && !alt && code >= SDLK_a && code <= SDLK_z) {
    return std::string(1, static_cast<char>(code - SDLK_a + 1));
  }
  return {};
}

std::string cp437_of_text(std::string_view utf8) {
  std::string keys;
  for (std::size_t pos = 0; pos < utf8.size();) {
    int byte = cp437_byte(next_character(utf8, pos));
    if (byte >= 0) keys += static_cast<char>(byte);
  }
  return keys;
}

}  // namespace kovarn
