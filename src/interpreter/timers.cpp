// Timers on the file `tim`: setting, cancelling, and the tick that fires the due ones.
#include "interpreter/timers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "files/script_file.h"
#include "interpreter/actions.h"
#include "interpreter/game_files.h"
#include "text/text.h"

namespace kovarn {

namespace {

// The lines of `tim` in order; none when it is missing.
std::vector<std::string> read_timer_lines() {
  std::vector<std::string> lines;
  // Most ticks find no timer at all: an empty or missing file is not opened.
  struct stat info {};
  if (::stat(timer_file, &info) != 0 || (S_ISREG(info.st_mode) && info.st_size == 0)) {
    return lines;
  }
  std::optional<ScriptFile> timers = ScriptFile::open(timer_file);
  if (!timers) return lines;
  while (std::optional<std::string> line = read_script_line(*timers)) {
    lines.push_back(*std::move(line));
  }
  return lines;
}

// The due field: the due step's text without its blank, as two characters ("0" in front of a
// single one); a text of three characters or more gives no field at all.
std::string due_field(double due) {
  std::string text = number_text(due);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (text.size() == 1) return "0" + text;
  if (text.size() == 2) return text;
  return {};
}

bool is_global(std::string_view label) {
  return !label.empty() && label.front() == '$';
}

// Reads on to the line after the next "[TIMER]" line; false when the source ends first.
bool find_timer_section(ScriptFile& source) {
  std::string line;
  while (!source.at_end()) {
    if (!read_script_line(source, line)) return false;
    if (line == "[TIMER]") return true;
  }
  return false;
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
    remove_timers(label);
    if (!result.found) return Firing::end_tick;
    firing = Firing::fired;
  }
  return firing;
}

}  // namespace

void add_timer(const GameState& state, double count, const std::string& label) {
  const std::string line = due_field(state.steps + count) + " " + label + std::string(line_end);
  std::FILE* timers = std::fopen(timer_file, "ab");
  if (timers == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), timers);
  std::fclose(timers);
}

void remove_timers(const std::string& label) {
  std::optional<ScriptFile> timers = ScriptFile::open(timer_file);
  if (!timers) return;
  const bool all_room_timers = upper_case(label) == "ALL";
  std::string kept;
  while (std::optional<std::string> line = read_script_line(*timers)) {
    const bool drop = all_room_timers ? !(line->size() > 3 && (*line)[3] == '$')
                                      : text_from_column(*line, 4) == label;
    if (drop) continue;
    kept += *line;
    kept += line_end;
  }
  timers.reset();
  replace_file(timer_file, timer_scratch, kept);
}

Outcome tick_timers(Game& game) {
  // The lines held at the start of the tick, each examined once; timers set by the blocks that
  // run now wait for a later tick.
  const std::vector<std::string> lines = read_timer_lines();
  std::vector<std::string> fired;  // labels whose lines this tick has removed
  Outcome outcome;
  for (const std::string& line : lines) {
    if (number_from_text(line.substr(0, 2)) != game.state.steps) continue;
    const std::string label = text_from_column(line, 4);
    // A second line of a label fired in this tick was removed with the first.
    if (std::find(fired.begin(), fired.end(), label) != fired.end()) continue;

    std::optional<ScriptFile> action_file;
    ScriptFile* source = nullptr;
    if (is_global(label)) {
      action_file = ScriptFile::open(action_file_path(game.state));
      if (!action_file) continue;
      source = &*action_file;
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
