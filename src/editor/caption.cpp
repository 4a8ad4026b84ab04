// The editor's caption, set only when the cursor, the step or the colour has changed.
#include "editor/caption.h"

#include "text/text.h"

namespace kovarn {

std::string editor_caption(const EditorState& state) {
  std::string colour = number_text(state.draw_colour);
  // number_text leaves a blank in front of a number without a minus sign; dropped here because ",
  // colour " already ends in one, so 15 gives "colour 15".
  if (!colour.empty() && colour.front() == ' ') colour.erase(0, 1);
  return "kovarn-gfx - x " + std::to_string(state.cursor_x) + ", y " +
         std::to_string(state.cursor_y) + ", step " + std::to_string(state.cursor_step) +
         ", colour " + colour;
}

std::string pointer_caption(const PointerState& pointer) {
  if (!pointer.over_screen) return {};
  return " - mouse x " + std::to_string(pointer.x) + ", y " + std::to_string(pointer.y);
}

void show_editor_caption(Editor& editor, std::string& shown) {
  std::string caption = editor_caption(editor.state) + pointer_caption(editor.pointer);
  // key_loop calls this on each pass with the same string, empty at first, so the first pass
  // always sets a caption.
  if (caption == shown) return;
  shown = std::move(caption);
  // Pass shown, not caption, which was moved from above.
  editor.console.set_caption(shown);
}

}  // namespace kovarn
