// Asking the player, blanking the text window and drawing the status line on row 17.
#include "interpreter/play_screen.h"

#include "drawing/drawing.h"
#include "interpreter/game_files.h"
#include "text/text.h"

namespace kovarn {

std::string read_answer(Console& console, std::string_view prompt) {
  return console.prompt_text(prompt);
}

void press_any_key(Console& console) {
  console.print_text("Press any key...", true);
  console.take_key_press();
}

void clear_text_window(Console& console) {
  // The window never has more than 14 rows, so 30 line breaks would blank every one of them.
  console.blank_window(30);
  console.set_text_window(status_row, last_row);
  console.locate(status_row, 1);
}

void show_status_line(Console& console, const GameState& state, const std::string& title) {
  console.set_text_window(status_row, last_row);
  console.set_colour(status_colour);
  console.print_text(std::string(80, ' '), true);
  console.locate(status_row, 1);
  // A title too long for the row wraps into the rows below; the score part is then written over
  // the title from its column on.
  console.print_text(" " + title, true);

  const std::string s = number_text(state.score);
  const std::string m = number_text(state.max_score);
  const int start = 78 - static_cast<int>(s.size()) - static_cast<int>(m.size());
  console.locate(status_row, start);
  console.print_text("|" + s + "/" + number_digits(state.max_score) + " ", true);

  console.set_text_window(text_top_row, last_row);
  console.set_colour(text_colour);
}

void draw_game_picture(Game& game, const std::string& name) {
  const std::string path = picture_path(game.state, name);
  const std::filesystem::path place = usable_picture_place(game, name);
  if (place.empty()) picture_not_found(game.console, path);
  if (game.observer != nullptr) game.observer->picture_shown(name);
  draw_picture_file(game.console, place, path, &game.pictures, game.files);
}

}  // namespace kovarn
