// The drawing editor's state and its key loop: the cursor, the step, the colour of new
// segments and the pending start point, the screen that reset_editor builds, and the commands
// of the keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "editor/drawing_store.h"

namespace kovarn {

// The cursor stays inside the canvas frame; x stops at 600, one short of the frame's inside.
inline constexpr int cursor_left = 41, cursor_top = 1, cursor_right = 600, cursor_bottom = 243;

struct EditorState {
  int cursor_x = 300;
  int cursor_y = 120;
  int cursor_step = 1;      // 1 or 10 pixels per move key
  double draw_colour = 15;  // 0 to 15 as entered; a fraction stays
  bool line_pending = false;
  int line_start_x = 0;
  int line_start_y = 0;
};

// Pulls the cursor back inside its bounds: x below, y below, x above, y above, in that order.
void clamp_cursor(EditorState& state);

// The colour segments are drawn in: draw_colour rounded half to even.
std::int64_t drawn_colour(const EditorState& state);

// True when the colour's text fits the three characters of a segment record's field.
bool fits_record_field(double colour);

struct Editor {
  Console& console;
  EditorState state;
  DrawingStore store;
};

// Builds the screen (colour key, canvas frame, title and help texts), resets the cursor,
// colour and step, and starts an empty scratch file. A pending start point stays.
void reset_editor(Editor& editor);

enum class KeyOutcome { carry_on, quit };

// Acts on one key as polled ("" for none; extended keys and other keys do nothing). Lower-case
// letters act as upper-case ones.
KeyOutcome act_on_key(Editor& editor, std::string_view key);

// Passes of clamp, cursor and preview shown, key polled and acted on, until "M" is answered
// "Y"; the scratch file is deleted then.
void key_loop(Editor& editor);

}  // namespace kovarn
