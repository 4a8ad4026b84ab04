// Loading a game from its header int.vor, and the driver loop that enters every room of the
// game one after the other, runs its command loop and restarts the game after a won or lost one.
#include "interpreter/game_loading.h"

#include <optional>
#include <string>

#include "console/program_end.h"
#include "drawing/drawing.h"
#include "files/script_file.h"
#include "interpreter/command_loop.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/outcome.h"
#include "interpreter/play_screen.h"
#include "interpreter/rooms.h"
#include "interpreter/script_format.h"
#include "interpreter/working_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

[[noreturn]] void game_not_found(Game& game) {
  game.console.print_text("Game " + game.state.game_name + " not found.", true);
  throw ProgramEnd{ExitStatus::failure};
}

// A header that cannot be read, to its end or at all, is no game that can be loaded.
std::string read_header_line(Game& game, ScriptFile& header) {
  std::optional<std::string> line;
  try {
    line = read_script_line(header);
  } catch (const ScriptReadError&) {
    game_not_found(game);
  }
  if (!line) game_not_found(game);
  return *std::move(line);
}

// Steps up to entering the starting room: resets the player's state and working files, reads
// and announces the header, waits for a key and blanks the canvas. Returns the starting room's
// name, or nullopt when int.vor is not a game header.
std::optional<std::string> read_game_header(Game& game) {
  GameState& state = game.state;
  if (!is_game_folder_name(state.game_name)) game_not_found(game);
  state.score = 0;
  state.steps = 0;
  ensure_written(game, reset_inventory(game.inventory), game.inventory);
  ensure_written(game, game.timers.replace(""), game.timers);

  std::optional<ScriptFile> header = open_game_file(game, "int.vor");
  if (!header) game_not_found(game);
  if (read_header_line(game, *header) != game_marker) return std::nullopt;

  Console& console = game.console;
  console.print_text("Game recognized, loading...", true);
  const std::string title = read_header_line(game, *header);
  std::string starting_room = read_header_line(game, *header);
  state.prompt_prefix = read_header_line(game, *header);
  std::optional<std::int16_t> max_score = max_score_of(read_header_line(game, *header));
  if (!max_score) game_not_found(game);
  state.max_score = *max_score;
  console.set_caption(title + " - kovarn");
  console.print_text("`" + title + "` loaded successfully. Press any key...", true);
  header.reset();

  console.take_key_press();
  console.fill_box(canvas_left, canvas_top, canvas_right, canvas_bottom, 0);
  console.draw_box(canvas_left, canvas_top, canvas_right, canvas_bottom);
  console.set_text_window(status_row, last_row);
  return starting_room;
}

// Enters the room and, once it is shown, runs its command loop; returns how it was left. A room
// file that cannot be read is a room that cannot be used; an action file that cannot be read, a
// game that cannot.
Outcome play_room(Game& game, const std::string& name) {
  try {
    Outcome shown = enter_room(game, name);
    if (shown.leaves_room()) return shown;
    return run_command_loop(game);
  } catch (const ScriptReadError& failure) {
    if (game.room_file && failure.path() == game.room_file->path()) room_not_found(game);
    game_not_found(game);
  }
}

// Every room change and restart comes back here as a value, with the files of the room left
// behind already closed, so a game can change rooms without limit on a flat stack.
void drive(Game& game, Outcome next, bool restarting) {
  for (;;) {
    game.room_file.reset();
    switch (next.next) {
      case Outcome::Next::restart_game: {
        std::optional<std::string> starting_room = read_game_header(game);
        if (starting_room) next = play_room(game, *starting_room);
        if (!starting_room || next.next == Outcome::Next::room_not_recognized) {
          // A restart that finds no game ends the program; the first loading lets the caller
          // ask whether to try another game.
          if (restarting) throw ProgramEnd{ExitStatus::normal};
          return;
        }
        restarting = true;
        break;
      }
      case Outcome::Next::enter_room:
        next = play_room(game, next.room);
        if (next.next == Outcome::Next::room_not_recognized) room_not_found(game);
        break;
      case Outcome::Next::room_not_recognized:
      case Outcome::Next::carry_on:
        // play_room never returns these except as handled above.
        return;
    }
  }
}

}  // namespace

void load_game(Game& game) {
  drive(game, Outcome::restart_game(), false);
}

void continue_game(Game& game, Outcome next) {
  drive(game, std::move(next), true);
}

}  // namespace kovarn
