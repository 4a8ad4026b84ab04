// The action runner: block search, the statement loop and its fourteen statements.
#include "interpreter/actions.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "console/program_end.h"
#include "drawing/drawing.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/play_screen.h"
#include "interpreter/script_format.h"
#include "interpreter/timers.h"
#include "interpreter/working_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

// The CHKITEM condition of one run_block call.
enum class Condition { skip_if_not_held, skip_if_held };

struct Block {
  Game& game;
  ScriptFile& file;
  Condition condition = Condition::skip_if_not_held;
};

// The score plus the points, rounded half to even and kept within -32768..32767.
std::int16_t score_after(std::int16_t score, double points) {
  const double whole = round_half_even(points);
  if (std::isnan(whole)) return score;
  const double total = score + whole;
  if (total <= -32768.0) return -32768;
  if (total >= 32767.0) return 32767;
  return static_cast<std::int16_t>(total);
}

void add_score(Game& game, std::string_view points) {
  GameState& state = game.state;
  state.score = score_after(state.score, number_from_text(points));
  const int row = game.console.cursor_row();
  show_status_line(game.console, state, state.room_title);
  game.console.locate(row, 1);
}

// Tells the observer, if any, that the line read last from the block's file runs.
void report_line(const Block& block) {
  if (block.game.observer != nullptr) {
    const bool in_room_file = block.game.room_file && &block.file == &*block.game.room_file;
    block.game.observer->line_run(in_room_file, block.file.lines_read());
  }
}

void give_item_with_message(Block& block, const std::string& item) {
  std::optional<std::string> message;
  Game& game = block.game;
  if (!has_item(game.inventory, item)) {
    ensure_written(game, add_item(game.inventory, item), game.inventory);
    message = read_script_line(block.file);
  } else if (read_script_line(block.file)) {
    message = read_script_line(block.file);
  }
  if (message) report_line(block);
  block.game.console.print_text(message.value_or(""), true);
}

void check_item(Block& block, std::string_view line, const std::string& item) {
  const int digit = condition_of(line);
  if (digit == 1) block.condition = Condition::skip_if_not_held;
  if (digit == 0) block.condition = Condition::skip_if_held;
  const bool held = has_item(block.game.inventory, item);
  const bool skip = block.condition == Condition::skip_if_not_held ? !held : held;
  // The skipped line is the next physical line, a comment line included.
  if (skip) block.file.skip_line();
}

// Carries out one statement line; returns the outcome of one that leaves the room.
Outcome run_statement(Block& block, const std::string& line) {
  Game& game = block.game;
  const StatementForm* form = statement_form(line);
  if (form == nullptr) return Outcome::carry_on();
  const std::string argument = argument_text(line, *form);
  switch (form->statement) {
    case Statement::none:
      break;
    case Statement::go_to:
      ensure_written(game, remove_timers(game.timers, "all"), game.timers);
      return Outcome::go_to(argument);
    case Statement::score:
      add_score(game, argument);
      break;
    case Statement::say:
      game.console.print_text(argument, true);
      break;
    case Statement::item:
      if (game.observer != nullptr) game.observer->item_statement(argument);
      give_item_with_message(block, argument);
      break;
    case Statement::silent_item:
      if (!has_item(game.inventory, argument)) {
        ensure_written(game, add_item(game.inventory, argument), game.inventory);
      }
      break;
    case Statement::remove_item:
      if (has_item(game.inventory, argument)) {
        ensure_written(game, remove_item(game.inventory, argument), game.inventory);
      }
      break;
    case Statement::wait:
      press_any_key(game.console);
      break;
    case Statement::check_item:
      check_item(block, line, argument);
      break;
    case Statement::lose:
      return end_game(game, false);
    case Statement::win:
      return end_game(game, true);
    case Statement::timer:
      ensure_written(game, add_timer(game.timers, game.state, count_of(line, *form), argument),
                     game.timers);
      break;
    case Statement::cancel_timer:
      ensure_written(game, remove_timers(game.timers, argument), game.timers);
      break;
    case Statement::load_drawing:
      draw_game_picture(game, argument);
      break;
  }
  return Outcome::carry_on();
}

}  // namespace

BlockResult run_block(Game& game, const std::string& label, ScriptFile& file) {
  // Reads past the label line; the block is missing when the file ends before it.
  if (!find_script_line(file, label)) return {};
  if (game.observer != nullptr) game.observer->block_run(label, &file == &*game.room_file);
  Block block{game, file};
  // A block that runs into the end of its file without END ends there as END would.
  std::string line;
  while (read_script_line(file, line)) {
    // A line that holds no statement does nothing; ITEM's second message line is such a line
    // when the item is given, and is reported when it is shown.
    if (game.observer != nullptr && (line == end_line || statement_of(line) != Statement::none))
      report_line(block);
    if (line == end_line) break;
    if (game.observer != nullptr) game.observer->statement_run(file, line);
    Outcome outcome = run_statement(block, line);
    if (outcome.leaves_room()) return {true, std::move(outcome)};
  }
  return {true, Outcome::carry_on()};
}

Outcome end_game(Game& game, bool won) {
  if (game.observer != nullptr) game.observer->game_ended(won);
  const GameState& state = game.state;
  game.console.print_text(std::string(won ? "You have won" : "You have lost") + " the game in" +
                              number_text(state.steps) + " steps and your final score is" +
                              number_text(state.score) + " out of possible" +
                              number_text(state.max_score) + ".",
                          true);
  if (upper_case(read_answer(game.console, "Try again? (Y/N) ")) == "Y") {
    return Outcome::restart_game();
  }
  throw ProgramEnd{ExitStatus::normal};
}

}  // namespace kovarn
