// kovarn-gfx's caption beside the screen (the window's title): the program's name with the
// cursor's x and y, the step and the colour, the only place where an author can read the
// one-pixel cursor's position without anything changing on the 640 x 480 screen.
#pragma once

#include <string>

#include "editor/editor_state.h"

namespace kovarn {

// "kovarn-gfx - x 300, y 120, step 1, colour 15"; the colour as entered (7.5 stays 7.5).
std::string editor_caption(const EditorState& state);

// " - mouse x 123, y 45" while the mouse is over the screen, else nothing.
std::string pointer_caption(const PointerState& pointer);

// Sets the caption (with the mouse's part) when it differs from shown, the caption set last, which
// it then updates.
void show_editor_caption(Editor& editor, std::string& shown);

}  // namespace kovarn
