// Timers: pending timed events in the file `tim` in the current directory, one line per timer
// (a two-character due step, a blank, the label), and the tick that fires the ones due at the
// current step by running their "&" + label blocks after a "[TIMER]" line.
#pragma once

#include <string>

#include "interpreter/game_state.h"
#include "interpreter/outcome.h"

namespace kovarn {

inline constexpr const char* timer_file = "tim";
inline constexpr const char* timer_scratch = "tmptim";

// Appends the timer line for a timer due `count` steps after the current step.
void add_timer(const GameState& state, double count, const std::string& label);

// Rewrites `tim` without the timers the label names: "ALL" in any case names every room timer
// (a label not beginning with "$"); any other label names the lines with exactly that label.
void remove_timers(const std::string& label);

// Fires the timers due at the current step: room timers from the current room file, global
// ("$") timers from act.vor. Returns the outcome of a block that left the room, which ends the
// tick at once; otherwise carry_on.
Outcome tick_timers(Game& game);

}  // namespace kovarn
