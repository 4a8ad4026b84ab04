// The command loop of a room: the prompt, the step counter, the timer tick, the built-in
// commands (QUIT, LOOK, SAVE, LOAD, INV, the empty command) and the action search for every
// other command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// What carrying out one command did: whether it counts as a step, and where play goes next.
struct CommandResult {
  bool counts_as_step = false;
  Outcome outcome;
};

// Reads and carries out commands in the current room until one leaves it; returns how it was
// left. QUIT and a declined "Try again" end the program (ProgramEnd).
Outcome run_command_loop(Game& game);

// Carries out one upper-cased command (after its timer tick).
CommandResult carry_out(Game& game, const std::string& command);

// One turn of the command loop once the player's answer is read: the step counter goes up by
// one, the timers due fire, the upper-cased answer is carried out, and a command that is no step
// gives its step back. Returns how the turn left the room, or carry_on when play stays in it.
// The command loop and the explorer both play a turn through this.
Outcome play_turn(Game& game, std::string_view answer);

// The line a player types at the command prompt so that the command loop is given exactly this
// (upper-cased) command and looks it up as a block: the command in lower case, or between double
// quotes where its text answer needs them (a comma, a blank at either end); nullopt when no line
// the line editor takes gives it, or a built-in command takes it first. check, explore and their
// walkthroughs decide what a player can type by this rule alone.
std::optional<std::string> line_typed_for(std::string_view command);

// The name of the savegame that the command "LOAD " + typed looks for, as the player would type
// it at the prompt (read as a text answer, upper-cased, at most 8 characters); "" when that line
// loads nothing. A front end that brings a savegame in from elsewhere (the web page's upload)
// takes only a name that LOAD can find: one for which this gives the name itself.
std::string savegame_name_loaded(std::string_view typed);

// Looks for the block "@" + command after the room file's "[ACTION]" line, then in act.vor,
// runs it, or prints the reply to a command no block answers.
Outcome find_action(Game& game, const std::string& command);

}  // namespace kovarn
