// Timers on the file `tim`: setting, cancelling, and the tick that fires the due ones.
#include "interpreter/timers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "files/script_file.h"
#include "interpreter/actions.h"
#include "interpreter/game_files.h"
#include "interpreter/script_format.h"
#include "interpreter/working_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

// The due field: the due step's text without its blank, as two characters ("0" in front of a
// single one); a text of three characters or more gives no field at all.
std::string due_field(double due) {
  std::string text = number_digits(due);
  if (text.size() == 1) return "0" + text;
  if (text.size() == 2) return text;
  return {};
}

bool is_global(std::string_view label) {
  return !label.empty() && label.front() == '$';
}

// Reads on to the line after the next "[TIMER]" line; false when the source ends first.
bool find_timer_section(ScriptFile& source) {
  return find_script_line(source, timer_section);
}

enum class Firing {
  stays,      // the source has no "[TIMER]" line: nothing ran, the timer stays
  fired,      // the block ran (once for every "[TIMER]" line before it) and the timer is gone
  end_tick,   // no block after a "[TIMER]" line: the timer is gone and the tick ends
  left_room,  // the block left the room, which ends the tick at once
};

// Runs the block of one due timer from its source, once after every "[TIMER]" line that is
// followed by it, and removes the timer after each search.
Firing fire_timer(Game& game, const std::string& label, ScriptFile& source, Outcome& outcome) {
  Firing firing = Firing::stays;
  while (find_timer_section(source)) {
    BlockResult result = run_block(game, "&" + label, source);
    if (result.outcome.leaves_room()) {
      outcome = std::move(result.outcome);
      return Firing::left_room;
    }
    ensure_written(game, remove_timers(game.timers, label), game.timers);
    if (!result.found) return Firing::end_tick;
    firing = Firing::fired;
  }
  return firing;
}

}  // namespace

double timer_due_step(std::string_view line) {
  return number_from_text(line.substr(0, 2));
}

std::string timer_label(std::string_view line) {
  return text_from_column(line, 4);
}

std::string timer_line(double due, const std::string& label) {
  return due_field(due) + " " + label + std::string(line_end);
}

FileResult add_timer(LineFile& timers, const GameState& state, double count,
                     const std::string& label) {
  return timers.append(timer_line(state.steps + count, label));
}

FileResult remove_timers(LineFile& timers, const std::string& label) {
  const bool all_room_timers = upper_case(label) == "ALL";
  std::string kept;
  for (const std::string& line : timers.lines()) {
    if (!is_script_line(line)) continue;
    const bool drop =
        all_room_timers ? !(line.size() > 3 && line[3] == '$') : timer_label(line) == label;
    if (drop) continue;
    kept += line;
    kept += line_end;
  }
  return timers.replace_if_changed(std::move(kept));
}

Outcome tick_timers(Game& game) {
  // The lines held at the start of the tick, each examined once; timers set by the blocks that
  // run now wait for a later tick.
  const std::vector<std::string>& held = game.timers.lines();
  const bool any_due = std::any_of(held.begin(), held.end(), [&](const std::string& line) {
    return is_script_line(line) && timer_due_step(line) == game.state.steps;
  });
  if (!any_due) return Outcome::carry_on();
  std::vector<std::string> lines;
  for (const std::string& line : game.timers.lines()) {
    if (is_script_line(line)) lines.push_back(line);
  }
  std::vector<std::string> fired;  // labels whose lines this tick has removed
  Outcome outcome;
  for (const std::string& line : lines) {
    if (timer_due_step(line) != game.state.steps) continue;
    const std::string label = timer_label(line);
    // A second line of a label fired in this tick was removed with the first.
    if (std::find(fired.begin(), fired.end(), label) != fired.end()) continue;

    ScriptFile* source = nullptr;
    if (is_global(label)) {
      source = game.action_file.rewound(action_file_path(game), game.files);
      if (source == nullptr) continue;
    } else {
      if (!game.room_file) continue;
      game.room_file->rewind();
      source = &*game.room_file;
    }
    switch (fire_timer(game, label, *source, outcome)) {
      case Firing::left_room:
        return outcome;
      case Firing::end_tick:
        return Outcome::carry_on();
      case Firing::fired:
        fired.push_back(label);
        break;
      case Firing::stays:
        break;
    }
  }
  return Outcome::carry_on();
}

}  // namespace kovarn
