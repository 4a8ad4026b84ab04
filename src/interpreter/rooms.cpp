// Entering a room and showing its description, on entry and for LOOK.
#include "interpreter/rooms.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/program_end.h"
#include "drawing/drawing.h"
#include "files/script_file.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/play_screen.h"
#include "interpreter/script_format.h"
#include "interpreter/timers.h"
#include "interpreter/working_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

// The entry display obeys every directive; the LOOK display only the conditions and pauses.
enum class Display { entry, look };

// Reads the next script line of the description into line. On entry a file that ends here
// cannot be used; for LOOK the display simply ends (false).
bool next_description_line(Game& game, Display display, std::string& line) {
  if (read_script_line(*game.room_file, line)) return true;
  if (display == Display::entry) room_not_found(game);
  return false;
}

// Reads up to the line "&DESC" or the end of the file; returns the last line read (or
// last_read when nothing more could be read).
std::string find_description(ScriptFile& file, std::string last_read) {
  while (!file.at_end()) {
    std::optional<std::string> line = read_script_line(file);
    if (!line) break;
    last_read = *std::move(line);
    if (last_read == description_start) break;
  }
  return last_read;
}

// Shows the description lines after the current line up to the line "%H", obeying the
// directives as the display asks. Returns the move of a "%P" line on entry.
Outcome show_description(Game& game, Display display, std::string current) {
  const bool entry = display == Display::entry;
  std::string dropped;
  while (current != description_end) {
    if (!next_description_line(game, display, current)) return Outcome::carry_on();
    if (game.observer != nullptr) game.observer->line_run(true, game.room_file->lines_read());
    const DirectiveForm* form = directive_form(current);
    if (form == nullptr) {
      game.console.print_text(current, true);
      continue;
    }
    const std::string argument = argument_text(current, *form);
    switch (form->directive) {
      case Directive::drop_if_held:
      case Directive::drop_unless_held:
        // The next line is dropped: neither shown nor obeyed, a "%H" line included.
        if (has_item(game.inventory, argument) == (form->directive == Directive::drop_if_held) &&
            !next_description_line(game, display, dropped)) {
          return Outcome::carry_on();
        }
        break;
      case Directive::give_item:
        if (entry && !has_item(game.inventory, argument)) {
          ensure_written(game, add_item(game.inventory, argument), game.inventory);
        }
        break;
      case Directive::take_item:
        if (entry && has_item(game.inventory, argument)) {
          ensure_written(game, remove_item(game.inventory, argument), game.inventory);
        }
        break;
      case Directive::timer:
        if (entry) {
          ensure_written(game,
                         add_timer(game.timers, game.state, count_of(current, *form), argument),
                         game.timers);
        }
        break;
      case Directive::go_on:
        if (entry) {
          press_any_key(game.console);
          return Outcome::go_to(argument);
        }
        break;
      case Directive::pause:
        press_any_key(game.console);
        break;
      case Directive::draw:
        if (entry) draw_game_picture(game, argument);
        break;
      case Directive::end:  // exactly "%H" ends the loop; a longer line is neither shown nor obeyed
      case Directive::none:
        break;
    }
  }
  return Outcome::carry_on();
}

}  // namespace

[[noreturn]] void room_not_found(Game& game) {
  game.console.print_text("Room " + game.state.room_name + " not found.", true);
  throw ProgramEnd{ExitStatus::failure};
}

Outcome enter_room(Game& game, const std::string& name) {
  GameState& state = game.state;
  state.room_name = name;
  game.room_file = open_room_file(game, name);
  if (!game.room_file) room_not_found(game);
  ScriptFile& file = *game.room_file;

  std::optional<std::string> marker = read_script_line(file);
  if (!marker) room_not_found(game);
  if (*marker != room_marker) {
    game.room_file.reset();
    return Outcome::room_not_recognized();
  }
  std::optional<std::string> title = read_script_line(file);
  if (!title) room_not_found(game);
  state.room_title = *std::move(title);
  if (game.observer != nullptr) game.observer->room_entered(name);

  clear_text_window(game.console);
  show_status_line(game.console, state, state.room_title);
  return show_description(game, Display::entry, find_description(file, state.room_title));
}

void look_room(Game& game) {
  if (!game.room_file) return;
  game.room_file->rewind();
  show_description(game, Display::look, find_description(*game.room_file, {}));
}

}  // namespace kovarn
