// The editor's screen and key loop: the screen that reset_editor builds (colour key, canvas
// frame, title and help texts), the commands of the keys, and the loop that shows the cursor,
// polls a key and acts on it.
#pragma once

#include <string_view>

#include "editor/editor_state.h"

namespace kovarn {

// Builds the screen, resets the cursor, colour and step, and starts an empty scratch file. A
// pending start point stays.
void reset_editor(Editor& editor);

enum class KeyOutcome { carry_on, quit };

// Acts on one key as polled ("" for none; extended keys and other keys do nothing). Lower-case
// letters act as upper-case ones.
KeyOutcome act_on_key(Editor& editor, std::string_view key);

// Passes of clamp, cursor and preview shown, key polled and acted on, until "M" is answered
// "Y"; the scratch file is deleted then.
void key_loop(Editor& editor);

}  // namespace kovarn
