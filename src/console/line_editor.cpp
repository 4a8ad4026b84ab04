// What each key does to the line being typed at a prompt.
#include "console/line_editor.h"

#include "console/host.h"

namespace kovarn {

namespace {

// Applies one key's text at a time to the line being typed and reports through Result what the
// caller should do next. apply sends two-character keys that start with code 0 to apply_extended,
// and handles the rest itself or through type_character and insert_tab. They all share the text,
// the cursor and the insert mode, and keep position_ between 0 and text_.size(), which the
// indexing and erasing rely on.
constexpr char enter = '\r', backspace = '\b', tab = '\t', escape = '\x1b', ctrl_c = '\x03',
               rubout = '\x7f';

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

LineEditor::Result LineEditor::apply(std::string_view key) {
  if (key.empty()) return Result::editing;
  if (key.size() >= 2 && key[0] == '\0') return apply_extended(key[1]);
  const char c = key[0];
  switch (c) {
    case enter:
      return Result::accepted;
    case ctrl_c:
      return Result::broken;
    case backspace:
    case rubout:  // terminals send DEL for the Backspace key
      inserting_ = false;
      if (position_ == 0) return Result::editing;
      text_.erase(--position_, 1);
      return Result::editing;
    case escape:
      inserting_ = false;
      text_.clear();
      position_ = 0;
      return Result::editing;
    case tab:
      return insert_tab();
    default:
      // Without the cast, bytes from 128 up would be negative where char is signed, and be refused
      // as control codes.
      if (static_cast<unsigned char>(c) < 32) return Result::beep;
      return type_character(c);
  }
}

LineEditor::Result LineEditor::type_character(char c) {
  // Only a character that lengthens the line meets the limit, so a full line can still be
  // overtyped before its end.
  if (inserting_ || position_ == text_.size()) {
    if (text_.size() >= max_length) return Result::beep;
    text_.insert(position_, 1, c);
  } else {
    text_[position_] = c;
  }
  ++position_;
  return Result::editing;
}

// Inserts even when overtyping, at least one blank: from start column 3 an empty line gets six,
// and the next character stands at column 9. If the line fills up midway, the blanks already added
// stay.
LineEditor::Result LineEditor::insert_tab() {
  // Blanks up to the next tab stop: screen columns 9, 17, 25, ... (after each multiple of 8).
  const auto column = [this] { return (start_column_ - 1 + static_cast<int>(position_)) % 80; };
  do {
    if (text_.size() >= max_length) return Result::beep;
    text_.insert(position_++, 1, ' ');
  } while (column() % 8 != 0);
  return Result::editing;
}

LineEditor::Result LineEditor::apply_extended(char scan_code) {
  if (scan_code == scan::insert) {
    inserting_ = !inserting_;
    return Result::editing;
  }
  const bool was_inserting = inserting_;
  inserting_ = false;
  switch (scan_code) {
    case scan::left:
      if (position_ > 0) --position_;
      break;
    case scan::right:
      if (position_ < text_.size()) ++position_;
      break;
    case scan::home:
      position_ = 0;
      break;
    case scan::end:
      position_ = text_.size();
      break;
    case scan::ctrl_left:
      move_word_left();
      break;
    case scan::ctrl_right:
      move_word_right();
      break;
    case scan::ctrl_end:
      text_.erase(position_);
      break;
    case scan::del:
      if (position_ < text_.size()) text_.erase(position_, 1);
      break;
    default:  // Up, Down and every other key with no meaning in a line
      // A refused key leaves insert mode as it was.
      inserting_ = was_inserting;
      return Result::beep;
  }
  return Result::editing;
}

// In "go north" the cursor goes from 8 to 3, then to 0.
void LineEditor::move_word_left() {
  while (position_ > 0 && is_blank(text_[position_ - 1])) --position_;
  while (position_ > 0 && !is_blank(text_[position_ - 1])) --position_;
}

void LineEditor::move_word_right() {
  while (position_ < text_.size() && !is_blank(text_[position_])) ++position_;
  while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
}

}  // namespace kovarn
