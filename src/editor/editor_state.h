// The drawing editor's state: the cursor, the step, the colour of new segments and the pending
// start point, their rules, and the editor record the key loop works on.
#pragma once

#include <cstdint>
#include <filesystem>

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

// The mouse over the editor's screen: where it is, and the press that a release ends.
struct PointerState {
  bool over_screen = false;  // x and y are the pixel under the mouse
  int x = 0;
  int y = 0;
  bool pressed = false;  // the button went down over the screen and is not yet released
  // What a click (press and release on one pixel) gives back: the pending start point as it
  // was before the press.
  bool was_pending = false;
  int was_start_x = 0;
  int was_start_y = 0;
};

struct Editor {
  // folder is where the editor keeps tmpgfx and finds the drawings named to it (the programs
  // pass the current directory).
  Editor(Console& c, std::filesystem::path folder) : console(c), store(std::move(folder)) {}
  Console& console;
  EditorState state;
  DrawingStore store;
  PointerState pointer;
};

}  // namespace kovarn
