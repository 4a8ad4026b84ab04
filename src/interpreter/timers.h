// Timers: pending timed events in the working file `tim`, one line per timer (a two-character
// due step, a blank, the label), held in memory and written through like the inventory; and
// the tick that fires the ones due at the current step by running their "&" + label blocks
// after a "[TIMER]" line.
#pragma once

#include <string>
#include <string_view>

#include "files/line_file.h"
#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

// A timer line's parts: the step it falls due at, and its label.
double timer_due_step(std::string_view line);
std::string timer_label(std::string_view line);

// The timer line for a timer due at step `due`, line end included, as add_timer writes it.
std::string timer_line(double due, const std::string& label);

// Appends the timer line for a timer due `count` steps after the current step. Fails when it
// could not be written; the timers are then unchanged.
FileResult add_timer(LineFile& timers, const GameState& state, double count,
                     const std::string& label);

// Rewrites `tim` without the timers the label names: "ALL" in any case names every room timer
// (a label not beginning with "$"); any other label names the lines with exactly that label.
// Nothing is written when no line would go. Fails when it cannot be written.
FileResult remove_timers(LineFile& timers, const std::string& label);

// Fires the timers due at the current step: room timers from the current room file, global
// ("$") timers from act.vor. Returns the outcome of a block that left the room, which ends the
// tick at once; otherwise carry_on.
Outcome tick_timers(Game& game);

}  // namespace kovarn
