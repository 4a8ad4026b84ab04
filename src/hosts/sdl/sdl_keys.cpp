// Key presses and text input to the console's key texts.
#include "hosts/sdl/sdl_keys.h"

#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/host.h"

namespace kovarn {

namespace {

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

// Keys that mean nothing at a prompt but are keys all the same, so a prompt beeps at them as at
// F1: their PC keyboard make codes (F13 to F24 after the keypad's). 0 for other keys.
char control_key_scan_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_PRINTSCREEN:
    case SDLK_SYSREQ:
      return 0x37;
    case SDLK_PAUSE:
      return 0x45;
    case SDLK_SCROLLLOCK:
      return 0x46;
    case SDLK_LGUI:
      return 0x5B;
    case SDLK_RGUI:
      return 0x5C;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return 0x5D;
    default:
      break;
  }
  if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<char>(0x64 + (key - SDLK_F13));
  return 0;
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
      return ctrl ? "\x03" : extended_key(control_key_scan_code(SDLK_PAUSE));
    default:
      break;
  }
  if (char scan_code = control_key_scan_code(code); scan_code != 0) return extended_key(scan_code);
  ScanCodes codes = scan_codes(code);
  if (codes.plain != 0) return extended_key(ctrl ? codes.with_ctrl : codes.plain);
  // Ctrl with a letter of the user's layout; AltGr (Ctrl+Alt on some systems) types text.
  if (ctrl && !alt && code >= SDLK_a && code <= SDLK_z) {
    return std::string(1, static_cast<char>(code - SDLK_a + 1));
  }
  return {};
}

}  // namespace kovarn
