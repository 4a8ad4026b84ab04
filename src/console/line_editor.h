// The state of one line being typed at a prompt and what each key does to it, free of any
// screen or host so it can be tested alone. The console draws the line and asks the host for
// keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kovarn {

class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;

  enum class Result {
    editing,   // the key was handled; go on
    beep,      // the key is refused (the line is full, or a key with no meaning here)
    accepted,  // Enter: the whole line is the answer
    broken,    // Ctrl-C / Ctrl-Break
  };

  // start_column: the screen column (1 to 81) where the line's first character stands, so Tab
  // can reach the next multiple of 8 columns on the screen.
  explicit LineEditor(int start_column = 1) : start_column_(start_column) {}

  Result apply(std::string_view key);

  const std::string& text() const { return text_; }
  std::size_t position() const { return position_; }
  bool inserting() const { return inserting_; }

 private:
  Result type_character(char c);
  Result insert_tab();
  Result apply_extended(char scan_code);
  void move_word_left();
  void move_word_right();

  std::string text_;
  std::size_t position_ = 0;
  bool inserting_ = false;
  int start_column_;
};

}  // namespace kovarn
