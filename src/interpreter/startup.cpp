// Asking the player, blanking the text window and drawing the status line on row 17.
#include "interpreter/startup.h"

#include "text/text.h"

namespace kovarn {

namespace {

constexpr int status_row = 17;
constexpr int last_row = 30;
constexpr int status_colour = 14;
constexpr int text_colour = 15;
// The title starts in column 2 and, so that it never spills into the text window below, is cut
// where row 17 ends.
constexpr std::size_t title_room = 79;

}  // namespace

std::string read_answer(Console& console, std::string_view prompt) {
  return console.prompt_text(prompt);
}

void clear_text_window(Console& console) {
  // The window never has more than 14 rows, so 30 line breaks blank every one of them.
  for (int i = 0; i < 30; ++i) console.print_text("", true);
  console.set_text_window(status_row, last_row);
  console.locate(status_row, 1);
}

void show_status_line(Console& console, const GameState& state, const std::string& title) {
  console.set_text_window(status_row, last_row);
  console.set_colour(status_colour);
  console.print_text(std::string(80, ' '), true);
  console.locate(status_row, 1);
  console.print_text(" " + title.substr(0, title_room), true);

  const std::string s = number_text(state.score);
  std::string m = number_text(state.max_score);
  const int start = 78 - static_cast<int>(s.size()) - static_cast<int>(m.size());
  if (!m.empty() && m.front() == ' ') m.erase(0, 1);
  console.locate(status_row, start);
  console.print_text("|" + s + "/" + m + " ", true);

  console.set_text_window(status_row + 1, last_row);
  console.set_colour(text_colour);
}

}  // namespace kovarn
