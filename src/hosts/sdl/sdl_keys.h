// Turning SDL's keyboard events into the console's key texts: text input in code page 437, and
// the keys that type no character as control codes or "\0" + PC scan code.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

#include "console/cp437.h"  // cp437_of_text for text input

namespace kovarn {

// The key text of a key press that types no character (Enter, arrows, Ctrl+letter, and keys
// such as F1, F13 to F24, Print Screen, Pause, Scroll Lock, Menu and Super, which a prompt beeps
// at); "" for keys that type text (they come as text input) and for Shift, Ctrl, Alt and the lock
// keys.
std::string key_of_press(const SDL_Keysym& key);

}  // namespace kovarn
