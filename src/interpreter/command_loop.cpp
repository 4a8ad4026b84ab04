// The command loop of a room, its built-in commands and the action search.
#include "interpreter/command_loop.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/program_end.h"
#include "files/script_file.h"
#include "interpreter/actions.h"
#include "interpreter/game_files.h"
#include "interpreter/inventory.h"
#include "interpreter/rooms.h"
#include "interpreter/savegame.h"
#include "interpreter/startup.h"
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
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(steps + change));
}

// The savegame name of "SAVE name" and "LOAD name": the sixth to the thirteenth character.
std::string savegame_name(const std::string& command) {
  return text_at(command, 6, 8);
}

bool begins_with(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

[[noreturn]] void quit() {
  std::remove(inventory_file);
  std::remove(timer_file);
  throw ProgramEnd{ExitStatus::normal};
}

// Carries out one upper-cased command. Returns whether it counts as a step, and sets outcome
// when it leaves the room.
bool carry_out(Game& game, const std::string& command, Outcome& outcome) {
  Console& console = game.console;
  if (command == "QUIT") quit();
  if (command == "LOOK") {
    look_room(game);
  } else if (command == "SAVE") {
    console.print_text(save_help, true);
  } else if (begins_with(command, "SAVE")) {
    save_game(game, savegame_name(command));
    return true;
  } else if (command == "LOAD") {
    console.print_text(load_help, true);
  } else if (begins_with(command, "LOAD")) {
    outcome = load_savegame(game, savegame_name(command));
    return true;
  } else if (command == "INV") {
    list_inventory(console);
  } else if (!command.empty()) {
    outcome = find_action(game, command);
    return true;
  }
  return false;
}

}  // namespace

Outcome run_command_loop(Game& game) {
  Console& console = game.console;
  GameState& state = game.state;
  for (;;) {
    console.print_text("", true);
    console.print_text(state.prompt_prefix);
    const std::string answer = read_answer(console, "> ");
    state.steps = add_step(state.steps, 1);
    Outcome outcome = tick_timers(game);
    if (outcome.leaves_room()) return outcome;
    if (!carry_out(game, upper_case(answer), outcome)) state.steps = add_step(state.steps, -1);
    if (outcome.leaves_room()) return outcome;
  }
}

Outcome find_action(Game& game, const std::string& command) {
  if (!game.room_file) return Outcome::carry_on();
  ScriptFile& room_file = *game.room_file;
  room_file.rewind();
  std::string line;
  do {
    if (room_file.at_end() || !read_script_line(room_file, line)) return Outcome::carry_on();
  } while (line != "[ACTION]");
  const std::string label = "@" + command;
  BlockResult result = run_block(game, label, room_file);
  if (!result.found) {
    // A missing or unreadable action file answers nothing, like one without the block.
    if (std::optional<ScriptFile> action_file = ScriptFile::open(action_file_path(game.state))) {
      result = run_block(game, label, *action_file);
    }
  }
  if (!result.found) {
    game.console.print_text("I don`t know what `" + command + "` means.", true);
  }
  return std::move(result.outcome);
}

void list_inventory(Console& console) {
  std::optional<ScriptFile> inventory = ScriptFile::open(inventory_file);
  console.print_text("You are carrying: ");
  bool listed = false;
  if (inventory) {
    std::string previous;
    while (std::optional<std::string> line = inventory->read_line()) {
      // The first line is compared with the empty text, so the empty first line is never listed.
      if ((line->empty() || line->front() != '$') && *line != previous) {
        if (listed) console.print_text(", ");
        console.print_text(*line);
        listed = true;
      }
      previous = *std::move(line);
    }
  }
  console.print_text(listed ? "." : "Nothing.", true);
}

}  // namespace kovarn
