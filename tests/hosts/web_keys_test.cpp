// The web page's keys: browser key names with their modifiers, and the text given to type().
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/host.h"

namespace kovarn {
namespace {

// An empty text means that the press must give no key at all. Otherwise text holds the exact bytes
// the console is to receive, in code page 437 and not in UTF-8.
struct PressCase {
  const char* key;
  bool ctrl, alt, shift;
  std::string text;
};

// Some rows come in pairs that differ only in their modifiers. ArrowLeft with Ctrl has a code of
// its own, and Pause gives nothing unless Ctrl is held. Ctrl alone turns "1" into no key, yet Ctrl
// with Alt lets "@" through as text.
TEST(WebKeys, PressesBecomeTheConsolesKeys) {
  const PressCase cases[] = {
      {"a", false, false, false, "a"},
      {"A", false, false, true, "A"},
      {" ", false, false, false, " "},
      {"\xC3\xA9", false, false, false, "\x82"},  // é in code page 437
      {"\xC2\xA3", false, false, true, "\x9C"},   // £
      {"\xE2\x82\xAC", false, false, false, ""},  // € is not in code page 437
      {"Enter", false, false, false, "\r"},
      {"Backspace", false, false, false, "\b"},
      {"Tab", false, false, false, "\t"},
      {"Tab", false, false, true, extended_key(15)},
      {"Escape", false, false, false, "\x1b"},
      {"Delete", false, false, false, extended_key(scan::del)},
      {"Insert", false, false, false, extended_key(scan::insert)},
      {"ArrowLeft", false, false, false, extended_key(scan::left)},
      {"ArrowLeft", true, false, false, extended_key(scan::ctrl_left)},
      {"ArrowRight", true, false, false, extended_key(scan::ctrl_right)},
      {"ArrowUp", false, false, false, extended_key(scan::up)},
      {"Home", false, false, false, extended_key(scan::home)},
      {"End", false, false, false, extended_key(scan::end)},
      {"End", true, false, false, extended_key(scan::ctrl_end)},
      {"F1", false, false, false, extended_key(59)},
      {"F10", true, false, false, extended_key(103)},
      {"c", true, false, false, "\x03"},
      {"C", true, false, true, "\x03"},
      {"Cancel", true, false, false, "\x03"},  // Ctrl+Break
      {"Pause", true, false, false, "\x03"},
      {"Pause", false, false, false, ""},
      {"@", true, true, false, "@"},  // AltGr types text
      {"1", true, false, false, ""},
      {"Shift", false, false, true, ""},
      {"Control", true, false, false, ""},
      {"Dead", false, false, false, ""},
      {"Unidentified", false, false, false, ""},
      {"", false, false, false, ""},
  };
  // The modifiers go into the message because the key name alone does not tell rows such as the
  // two for "End" apart.
  for (const PressCase& c : cases) {
    EXPECT_EQ(key_of_browser_press(c.key, c.ctrl, c.alt, c.shift), c.text)
        << c.key << " ctrl " << c.ctrl << " alt " << c.alt << " shift " << c.shift;
  }
}

// A line feed counts as Enter, except straight after a carriage return, where the two make one
// Enter.
TEST(WebKeys, TypedTextIsReadAsStandardInput) {
  using Keys = std::vector<std::string>;
  // "\r\n" after "go" gives one "\r", the lone "\n" after "n" gives another, and "\r\r" after "s"
  // gives two.
  EXPECT_EQ(keys_of_typed_text("go\r\nn\ns\r\rx"),
            (Keys{"g", "o", "\r", "n", "\r", "s", "\r", "\r", "x"}));
  EXPECT_EQ(keys_of_typed_text("\x03\b\t\x1b"), (Keys{"\x03", "\b", "\t", "\x1b"}));
  // The two bytes C3 A9 become the single key 0x82. The euro sign has no place in the code page
  // and is dropped without a substitute, so "!" follows the blank directly.
  EXPECT_EQ(keys_of_typed_text("caf\xC3\xA9 \xE2\x82\xAC!"),
            (Keys{"c", "a", "f", "\x82", " ", "!"}));
  // No text gives an empty list, not a list holding one empty key.
  EXPECT_EQ(keys_of_typed_text(""), Keys{});
}

}  // namespace
}  // namespace kovarn
