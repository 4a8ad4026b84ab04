// Turning a browser's key presses and the page's typed text into the console's key texts. Plain
// functions of strings, built and tested on every platform; the web host calls them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovarn {

// The key text of a key press: key is the browser's name of the key as the keyboard layout
// gives it (a character such as "a" or "é", or a name such as "Enter" or "ArrowLeft"), in
// UTF-8. Characters come as their code page 437 byte, Ctrl+letter as its control code, Ctrl+C
// and Ctrl+Break as byte 3, cursor and function keys as "\0" + PC scan code. "" for keys that
// mean nothing to the console (Shift alone, dead keys, characters code page 437 lacks).
std::string key_of_browser_press(std::string_view key, bool ctrl, bool alt, bool shift);

// The keys of text given to the page's type(), read as kovarn-run reads its standard input: CR,
// LF and CR LF are each one Enter ("\r"); other characters below 128 are keys as they are
// (3 Ctrl+C, 8 Backspace, 9 Tab, 27 Esc); characters from 128 up are their code page 437
// bytes, or dropped when the code page lacks them.
std::vector<std::string> keys_of_typed_text(std::string_view utf8);

}  // namespace kovarn
