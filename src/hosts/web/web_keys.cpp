// Browser key names and typed text to key texts.
#include "hosts/web/web_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/host.h"

namespace kovarn {

namespace {

// PC scan codes of the cursor and function keys, plain and with Ctrl.
struct NamedKey {
  std::string_view name;
  char plain;
  char with_ctrl;
};

constexpr std::array<NamedKey, 22> named_keys = {{
    {"ArrowUp", scan::up, static_cast<char>(141)},
    {"ArrowDown", scan::down, static_cast<char>(145)},
    {"ArrowLeft", scan::left, scan::ctrl_left},
    {"ArrowRight", scan::right, scan::ctrl_right},
    {"Home", scan::home, scan::ctrl_home},
    {"End", scan::end, scan::ctrl_end},
    {"PageUp", scan::page_up, static_cast<char>(132)},
    {"PageDown", scan::page_down, 118},
    {"Insert", scan::insert, static_cast<char>(146)},
    {"Delete", scan::del, static_cast<char>(147)},
    {"F1", 59, 94},
    {"F2", 60, 95},
    {"F3", 61, 96},
    {"F4", 62, 97},
    {"F5", 63, 98},
    {"F6", 64, 99},
    {"F7", 65, 100},
    {"F8", 66, 101},
    {"F9", 67, 102},
    {"F10", 68, 103},
    {"F11", static_cast<char>(133), static_cast<char>(137)},
    {"F12", static_cast<char>(134), static_cast<char>(138)},
}};

// The one character of a key name such as "a" or "é"; 0 when the name is no single character.
char32_t single_character(std::string_view key) {
  if (key.empty()) return 0;
  std::size_t pos = 0;
  const char32_t c = next_utf8_character(key, pos);
  return pos == key.size() ? c : 0;
}

}  // namespace

std::string key_of_browser_press(std::string_view key, bool ctrl, bool alt, bool shift) {
  if (key == "Enter") return "\r";
  if (key == "Backspace") return "\b";
  if (key == "Tab") return shift ? extended_key(15) : "\t";
  if (key == "Escape") return "\x1b";
  if (key == "Pause" || key == "Cancel") return ctrl ? "\x03" : "";
  for (const NamedKey& named : named_keys) {
    if (key == named.name) return extended_key(ctrl ? named.with_ctrl : named.plain);
  }
  const char32_t c = single_character(key);
  if (c == 0) return {};
  // Ctrl with a letter of the layout; Ctrl+Alt (AltGr on some systems) types the character.
  if (ctrl && !alt) {
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 1));
    return {};
  }
  const int byte = cp437_byte(c);
  return byte < 0 ? std::string() : std::string(1, static_cast<char>(byte));
}

std::vector<std::string> keys_of_typed_text(std::string_view utf8) {
  std::vector<std::string> keys;
  bool after_cr = false;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_utf8_character(utf8, pos);
    const bool lf_of_cr = c == '\n' && after_cr;
    after_cr = c == '\r';
    if (lf_of_cr) continue;
    if (c == '\r' || c == '\n') {
      keys.emplace_back("\r");
    } else if (c < 0x80) {
      keys.emplace_back(1, static_cast<char>(c));
    } else if (const int byte = cp437_byte(c); byte >= 0) {
      keys.emplace_back(1, static_cast<char>(byte));
    }
  }
  return keys;
}

}  // namespace kovarn
