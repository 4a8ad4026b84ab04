// The console's keyboard side: waiting for keys, beeping, and line entry at a prompt.
#include "console/console.h"

#include <algorithm>

#include "console/line_editor.h"
#include "console/program_end.h"
#include "text/text.h"

namespace kovarn {

namespace {

// Where the typed line stands on the screen: its first character at (row, column), wrapping
// after column 80 as printed text does.
struct Field {
  int row;
  int column;  // 1 to 81; 81 when the prompt ended exactly at column 80
  int row_of(std::size_t index) const {
    return row + (column - 1 + static_cast<int>(index)) / Screen::columns;
  }
  int column_of(std::size_t index) const {
    return (column - 1 + static_cast<int>(index)) % Screen::columns + 1;
  }
};

// Scrolls the window until the line (and the place after it) fits above the window's bottom.
void make_room(Screen& screen, Field& field, std::size_t length) {
  while (field.row_of(length) > screen.window_bottom() && field.row > screen.window_top()) {
    screen.locate(screen.window_bottom(), 1);
    screen.line_break();  // scrolls the window up one row
    --field.row;
  }
}

// Draws the line, blanks what a shorter line left behind, and places the caret.
void draw_field(Screen& screen, Field& field, const LineEditor& editor, std::size_t old_length) {
  const std::string& text = editor.text();
  make_room(screen, field, text.size());
  const std::size_t drawn = std::max(text.size(), old_length);
  for (std::size_t i = 0; i < drawn; ++i) {
    int row = field.row_of(i);
    if (row > screen.window_bottom()) break;
    unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (i < text.size()) {
      screen.write_cell(row, field.column_of(i), c, screen.colour());
    } else {
      screen.write_cell(row, field.column_of(i), ' ', 0);
    }
  }
  Screen::Caret caret;
  caret.row = std::min(field.row_of(editor.position()), screen.window_bottom());
  caret.column = field.column_of(editor.position());
  caret.insert = editor.inserting();
  caret.visible = true;
  screen.set_caret(caret);
}

}  // namespace

void Console::print_text(std::string_view s, bool line_break) {
  screen_.print_text(s, line_break);
  host_.transcript(s);
  if (line_break) host_.transcript("\n");
}

void Console::blank_window(int line_breaks) {
  screen_.clear_window();
  host_.window_blanked(line_breaks);
}

void Console::wait_key() {
  host_.show(screen_);
  host_.wait_key();
}

void Console::take_key_press() {
  wait_key();
  if (host_.poll_key() == "\x03") {
    print_text("*Break*", true);
    host_.show(screen_);
    throw ProgramEnd{ExitStatus::break_key};
  }
}

void Console::beep() {
  host_.transcript("\a");
  host_.beep();
}

std::string Console::prompt_line(std::string_view prompt) {
  print_text(prompt);
  // A prompt that filled column 80 leaves the deferred wrap pending: the line starts on the
  // next row.
  Field field{screen_.cursor_row(), screen_.cursor_column()};
  const bool wrap_pending = field.column > Screen::columns;
  if (wrap_pending) {
    screen_.line_break();
    field = Field{screen_.cursor_row(), 1};
  }
  LineEditor editor(field.column);
  std::size_t shown_length = 0;
  draw_field(screen_, field, editor, shown_length);
  for (;;) {
    host_.show(screen_);
    std::string key = host_.read_key();
    LineEditor::Result result = editor.apply(key);
    if (result == LineEditor::Result::beep) {
      beep();
      continue;
    }
    if (result == LineEditor::Result::broken) {
      screen_.set_caret({});
      screen_.locate(field.row_of(editor.text().size()), field.column_of(editor.text().size()));
      print_text("*Break*", true);
      host_.show(screen_);
      throw ProgramEnd{ExitStatus::break_key};
    }
    draw_field(screen_, field, editor, shown_length);
    shown_length = editor.text().size();
    if (result == LineEditor::Result::accepted) break;
  }
  screen_.set_caret({});
  const std::string& line = editor.text();
  // The cursor goes to column 1 of the row after the line; a line that ends exactly at
  // column 80 goes down one row, not two, as printed text does.
  // An empty line after a prompt that ended exactly at column 80 only takes the pending wrap: the
  // cursor goes to the row the line would have started on.
  std::size_t end = line.size();
  if (end == 0 && wrap_pending) {
    screen_.locate(field.row, 1);
  } else {
    int last_row = field.row_of(end == 0 ? 0 : end - 1);
    screen_.locate(std::min(last_row, screen_.window_bottom()), 1);
    screen_.line_break();
  }
  host_.typed_line(line);
  return line;
}

std::string Console::prompt_text(std::string_view prompt) {
  for (;;) {
    std::string line = prompt_line(prompt);
    if (auto answer = text_answer(line)) return *answer;
    print_text("", true);
    print_text("Redo from start", true);
  }
}

double Console::prompt_number(std::string_view prompt) {
  for (;;) {
    std::string line = prompt_line(prompt);
    if (auto answer = number_answer(line)) return *answer;
    print_text("", true);
    print_text("Redo from start", true);
  }
}

}  // namespace kovarn
