// The mouse's events as the editor's own operations: cursor moves and the "T" command.
#include "editor/pointer.h"

#include "editor/key_loop.h"

namespace kovarn {

namespace {

// The cursor to the pixel, pulled inside its bounds as the next pass would.
void move_cursor_to(Editor& editor, int x, int y) {
  editor.state.cursor_x = x;
  editor.state.cursor_y = y;
  clamp_cursor(editor.state);
}

void press(Editor& editor, int x, int y) {
  PointerState& pointer = editor.pointer;
  EditorState& state = editor.state;
  pointer.pressed = true;
  pointer.was_pending = state.line_pending;
  pointer.was_start_x = state.line_start_x;
  pointer.was_start_y = state.line_start_y;
  move_cursor_to(editor, x, y);
  // "T": the start point, with the preview line following the mouse until the release.
  state.line_pending = false;
  act_on_key(editor, "T");
}

void release(Editor& editor, int x, int y) {
  PointerState& pointer = editor.pointer;
  EditorState& state = editor.state;
  pointer.pressed = false;
  move_cursor_to(editor, x, y);
  if (state.cursor_x == state.line_start_x && state.cursor_y == state.line_start_y) {
    // A click: only the cursor moved; a start point marked before stays marked.
    state.line_pending = pointer.was_pending;
    state.line_start_x = pointer.was_start_x;
    state.line_start_y = pointer.was_start_y;
    return;
  }
  act_on_key(editor, "T");
}

}  // namespace

void act_on_pointer(Editor& editor, const PointerEvent& event) {
  PointerState& pointer = editor.pointer;
  if (event.kind == PointerEvent::Kind::leave) {
    pointer.over_screen = false;
    return;
  }
  pointer.over_screen = true;
  pointer.x = event.x;
  pointer.y = event.y;
  switch (event.kind) {
    case PointerEvent::Kind::press:
      if (!pointer.pressed) press(editor, event.x, event.y);
      break;
    case PointerEvent::Kind::release:
      if (pointer.pressed) release(editor, event.x, event.y);
      break;
    case PointerEvent::Kind::move:
      if (pointer.pressed) move_cursor_to(editor, event.x, event.y);
      break;
    case PointerEvent::Kind::leave:
      break;
  }
}

}  // namespace kovarn
