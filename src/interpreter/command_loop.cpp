// The command loop of a room, its built-in commands and the action search.
#include "interpreter/command_loop.h"

#include <cstdint>
#include <optional>
#include <string>

#include "console/line_editor.h"
#include "console/program_end.h"
#include "files/script_file.h"
#include "interpreter/actions.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/play_screen.h"
#include "interpreter/rooms.h"
#include "interpreter/savegame.h"
#include "interpreter/script_format.h"
#include "interpreter/timers.h"
#include "text/text.h"

namespace kovarn {

namespace {

constexpr std::string_view save_help =
    "To save a game, type `SAVE` and the name (UP TO 8 CHARACTERS ONLY) of the savegame. If that "
    "savegame exists, IT WILL BE OVERWRITTEN.";
constexpr std::string_view load_help = "To load a game, type `LOAD` and the name of the savegame.";

// The step counter is a 16-bit signed counter: one step past 32767 is -32768.
std::int16_t add_step(std::int16_t steps, int change) {
  // The sum is formed as int, so it cannot overflow; the cast to 16 unsigned bits then wraps it.
  // 32767 + 1 gives -32768, and -32768 - 1 gives 32767 again, so a step taken back across the wrap
  // restores the old count.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(steps + change));
}

// The savegame name of "SAVE name" and "LOAD name": the sixth to the thirteenth character.
std::string savegame_name(const std::string& command) {
  // The fifth character is passed over whatever it is: "SAVE CAVE" and "SAVEXCAVE" both give
  // "CAVE".
  return text_at(command, 6, 8);
}

bool begins_with(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

// The commands carry_out answers itself, in its order; every other command is looked up as a
// block.
bool is_built_in(const std::string& command) {
  // The prefix tests take in longer words too: "LOADER" counts as a LOAD command, so a block
  // labelled "@LOADER" cannot be reached from the prompt. These tests must stay in step with the
  // branches of carry_out, since line_typed_for relies on them.
  return command.empty() || command == "QUIT" || command == "LOOK" || command == "INV" ||
         begins_with(command, "SAVE") || begins_with(command, "LOAD");
}

[[noreturn]] void quit(Game& game) {
  game.inventory.remove();
  game.timers.remove();
  throw ProgramEnd{ExitStatus::normal};
}

}  // namespace

// The bare words SAVE and LOAD must be compared before their prefixes, or they would be taken as
// commands with an empty name instead of printing the help.
CommandResult carry_out(Game& game, const std::string& command) {
  Console& console = game.console;
  if (command == "QUIT") quit(game);
  if (command == "LOOK") {
    look_room(game);
  } else if (command == "SAVE") {
    console.print_text(save_help, true);
  } else if (begins_with(command, "SAVE")) {
    save_game(game, savegame_name(command));
    return {true, Outcome::carry_on()};
  } else if (command == "LOAD") {
    console.print_text(load_help, true);
  } else if (begins_with(command, "LOAD")) {
    return {true, load_savegame(game, savegame_name(command))};
  } else if (command == "INV") {
    list_inventory(console, game.inventory);
  } else if (!command.empty()) {
    return {true, find_action(game, command)};
  }
  // LOOK, INV, the two help texts and the empty command end here and cost no step; an unknown
  // command does cost one, as it goes through find_action.
  return {false, Outcome::carry_on()};
}

Outcome play_turn(Game& game, std::string_view answer) {
  GameState& state = game.state;
  state.steps = add_step(state.steps, 1);
  Outcome ticked = tick_timers(game);
  // A timer that leaves the room discards the typed command, and the step stays counted.
  if (ticked.leaves_room()) return ticked;
  CommandResult result = carry_out(game, upper_case(answer));
  // The timers have already ticked with the higher count: with 7 steps, LOOK ticks them at 8 and
  // then puts the counter back to 7.
  if (!result.counts_as_step) state.steps = add_step(state.steps, -1);
  return std::move(result.outcome);
}

Outcome run_command_loop(Game& game) {
  Console& console = game.console;
  for (;;) {
    if (game.observer) game.observer->awaiting_command(game);
    console.print_text("", true);
    console.print_text(game.state.prompt_prefix);
    const std::string answer = read_answer(console, "> ");
    Outcome next = play_turn(game, answer);
    if (next.leaves_room()) return next;
  }
}

std::optional<std::string> line_typed_for(std::string_view command) {
  if (command.empty() || is_built_in(std::string(command))) return std::nullopt;
  std::string typed;
  for (const char c : command) {
    // Upper-casing the answer leaves no letter a to z, so a command holding one can never come
    // from the prompt.
    if (static_cast<unsigned char>(c) < 32 || (c >= 'a' && c <= 'z')) return std::nullopt;
    typed += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Typed plainly where its text answer is the line itself, else between double quotes.
  for (std::string line : {typed, "\"" + typed + "\""}) {
    if (line.size() <= LineEditor::max_length && text_answer(line) == typed) return line;
  }
  return std::nullopt;
}

std::string savegame_name_loaded(std::string_view typed) {
  const std::optional<std::string> answer = text_answer("LOAD " + std::string(typed));
  if (!answer) return {};
  const std::string command = upper_case(*answer);
  if (command == "LOAD" || !begins_with(command, "LOAD")) return {};
  return savegame_name(command);
}

Outcome find_action(Game& game, const std::string& command) {
  if (!game.room_file) return Outcome::carry_on();
  ScriptFile& room_file = *game.room_file;
  // An earlier command may have left the file anywhere, and the search only runs forward.
  room_file.rewind();
  // Without the section line the command goes unanswered: neither the action file nor the reply
  // below is reached.
  if (!find_script_line(room_file, action_section)) return Outcome::carry_on();
  const std::string label = "@" + command;
  BlockResult result = run_block(game, label, room_file);
  if (!result.found) {
    // A missing or unreadable action file answers nothing, like one without the block.
    if (ScriptFile* action_file = game.action_file.rewound(action_file_path(game), game.files)) {
      // Here the label is sought from the top of the file, with no section line needed first.
      result = run_block(game, label, *action_file);
    }
  }
  if (!result.found) {
    game.console.print_text("I don`t know what `" + command + "` means.", true);
  }
  return std::move(result.outcome);
}

}  // namespace kovarn
