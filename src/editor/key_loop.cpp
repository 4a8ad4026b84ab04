// The editor's screen and key loop: reset_editor, one pass of drawing and erasing the cursor
// and its preview line, and the commands of the keys.
#include "editor/key_loop.h"

#include <string>

#include "editor/caption.h"
#include "editor/editor_state.h"
#include "text/text.h"

namespace kovarn {

namespace {

constexpr std::string_view title = "Kovarn Graphics Tool v0.20b";
// Printed in one piece from row 18: the wrap after column 80 splits it after "Cancel line ".
constexpr std::string_view first_help =
    "T - Draw line, Y - Change color, U - Save, I - Restore drawing, O - Cancel line P - Toggle "
    "cursor speed (1/10),";
constexpr std::string_view second_help = " N - Clear canvas, M - Quit";
constexpr int help_colour = 4;

// Rows 1 to 16: the numbers 0 to 15, each in its own colour; the colour is 15 afterwards.
void print_colour_key(Console& console) {
  for (int colour = 0; colour <= 15; ++colour) {
    console.set_colour(colour);
    console.print_text(number_text(colour) + " ", true);
  }
}

void print_title_and_help(Console& console) {
  console.set_text_window(17, 30);
  console.locate(17, 1);
  console.print_text(title, true);
  console.print_text(first_help);
  console.set_colour(help_colour);
  console.print_text(second_help, true);
  console.set_colour(15);
}

void reset_cursor(EditorState& state) {
  state.cursor_x = 300;
  state.cursor_y = 120;
  state.draw_colour = 15;
  state.cursor_step = 1;
}

// Draws the cursor pixel (and the preview line from a pending start point) in their colours,
// or erases them in colour 0.
void paint_cursor(Editor& editor, bool erase) {
  const EditorState& state = editor.state;
  Console& console = editor.console;
  console.draw_line(state.cursor_x, state.cursor_y, state.cursor_x, state.cursor_y,
                    erase ? 0 : Screen::foreground);
  if (state.line_pending) {
    console.draw_line(state.line_start_x, state.line_start_y, state.cursor_x, state.cursor_y,
                      erase ? 0 : drawn_colour(state));
  }
}

// "T": marks the start point, or places the segment from it to the cursor.
void mark_or_place_segment(Editor& editor) {
  EditorState& state = editor.state;
  if (!state.line_pending) {
    state.line_start_x = state.cursor_x;
    state.line_start_y = state.cursor_y;
    state.line_pending = true;
    return;
  }
  editor.console.draw_line(state.line_start_x, state.line_start_y, state.cursor_x, state.cursor_y,
                           drawn_colour(state));
  state.line_pending = false;
  const FileResult written = append_segment(editor.store, state.line_start_x, state.line_start_y,
                                            state.cursor_x, state.cursor_y, state.draw_colour);
  report_scratch_failure(editor.store, editor.console, written);
}

// "Y": asked until the answer is a colour from 0 to 15 whose text fits a record's field.
void ask_colour(Editor& editor) {
  for (;;) {
    const double colour = editor.console.prompt_number("Choose color (0-15) ");
    if (colour >= 0 && colour <= 15 && fits_record_field(colour)) {
      editor.state.draw_colour = colour == 0 ? 0.0 : colour;  // never a negative zero
      return;
    }
  }
}

void toggle_speed(Editor& editor) {
  int& step = editor.state.cursor_step;
  step = step == 1 ? 10 : 1;
  editor.console.print_text("Speed toggled to" + number_text(step), true);
}

// "N": a new, empty canvas and scratch file; a pending start point stays marked.
void clear_canvas(Editor& editor) {
  close_scratch(editor.store);
  reset_editor(editor);
}

bool confirm_exit(Console& console) {
  return upper_case(console.prompt_text("Are you sure you want to exit? (Y/N) ")) == "Y";
}

}  // namespace

void reset_editor(Editor& editor) {
  Console& console = editor.console;
  console.clear_screen();
  console.set_text_window(1, 30);
  print_colour_key(console);
  reset_cursor(editor.state);
  console.draw_box(40, 0, 602, 244);
  print_title_and_help(console);
  console.set_text_window(20, 30);
  report_scratch_failure(editor.store, console, open_scratch(editor.store));
}

KeyOutcome act_on_key(Editor& editor, std::string_view key) {
  EditorState& state = editor.state;
  const std::string command = upper_case(key);
  if (command == "M") {
    if (!confirm_exit(editor.console)) return KeyOutcome::carry_on;
    discard_scratch(editor.store);
    return KeyOutcome::quit;
  }
  if (command == "W") {
    state.cursor_y -= state.cursor_step;
  } else if (command == "A") {
    state.cursor_x -= state.cursor_step;
  } else if (command == "S") {
    state.cursor_y += state.cursor_step;
  } else if (command == "D") {
    state.cursor_x += state.cursor_step;
  } else if (command == "I") {
    restore_drawing(editor.store, editor.console);
  } else if (command == "O") {
    state.line_pending = false;
  } else if (command == "T") {
    mark_or_place_segment(editor);
  } else if (command == "Y") {
    ask_colour(editor);
  } else if (command == "U") {
    save_drawing(editor.store, editor.console);
  } else if (command == "N") {
    clear_canvas(editor);
  } else if (command == "P") {
    toggle_speed(editor);
  }
  return KeyOutcome::carry_on;
}

void key_loop(Editor& editor) {
  std::string caption;
  for (;;) {
    clamp_cursor(editor.state);
    show_editor_caption(editor, caption);
    paint_cursor(editor, false);
    // The host shows the frame while the cursor and the preview are drawn; a window host waits
    // for the display's refresh here, which paces the loop.
    editor.console.show();
    paint_cursor(editor, true);
    if (act_on_key(editor, editor.console.poll_key()) == KeyOutcome::quit) return;
  }
}

}  // namespace kovarn
