// Resuming a game from a savegame without the start-up pages.
#include "interpreter/resume.h"

#include <optional>
#include <string>

#include "drawing/drawing.h"
#include "files/script_file.h"
#include "interpreter/game_files.h"
#include "interpreter/game_loading.h"
#include "interpreter/play_screen.h"
#include "interpreter/savegame.h"
#include "interpreter/script_format.h"

namespace kovarn {

namespace {

// Reads the header's prompt prefix and maximum score into the game record, printing nothing;
// false when int.vor is missing, no game header, or ends early.
bool read_header_quietly(Game& game) {
  std::optional<ScriptFile> header = open_game_file(game, "int.vor");
  if (!header) return false;
  std::optional<std::string> lines[header_lines];
  for (std::optional<std::string>& line : lines) {
    try {
      line = read_script_line(*header);
    } catch (const ScriptReadError&) {
      return false;
    }
    if (!line) return false;
  }
  if (*lines[0] != game_marker) return false;
  std::optional<std::int16_t> max_score = max_score_of(*lines[4]);
  if (!max_score) return false;
  game.state.prompt_prefix = *lines[3];
  game.state.max_score = *max_score;
  return true;
}

}  // namespace

bool resume_game(Game& game, const std::filesystem::path& savegame_base) {
  if (!read_header_quietly(game) || !restore_savegame_at(game, savegame_base)) return false;
  Console& console = game.console;
  console.open_screen();
  console.fill_box(canvas_left, canvas_top, canvas_right, canvas_bottom, 0);
  console.draw_box(canvas_left, canvas_top, canvas_right, canvas_bottom);
  console.set_text_window(status_row, last_row);
  continue_game(game, Outcome::go_to(game.state.room_name));
  return true;
}

}  // namespace kovarn
