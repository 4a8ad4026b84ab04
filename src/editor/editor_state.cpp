// The editor state's rules: the cursor bounds, the drawn colour and the record field's width.
#include "editor/editor_state.h"

#include <string>

#include "text/text.h"

namespace kovarn {

void clamp_cursor(EditorState& state) {
  if (state.cursor_x < cursor_left) state.cursor_x = cursor_left;
  if (state.cursor_y < cursor_top) state.cursor_y = cursor_top;
  if (state.cursor_x > cursor_right) state.cursor_x = cursor_right;
  if (state.cursor_y > cursor_bottom) state.cursor_y = cursor_bottom;
}

std::int64_t drawn_colour(const EditorState& state) {
  return static_cast<std::int64_t>(round_half_even(state.draw_colour));
}

bool fits_record_field(double colour) {
  return number_digits(colour).size() <= 3;
}

}  // namespace kovarn
