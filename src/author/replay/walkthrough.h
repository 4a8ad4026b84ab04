// Walkthroughs: plain text files of what a player types and what the game's answers must show.
//   > text            types the line and Enter ("> " alone: a bare Enter)
//   +                 presses one key (for "Press any key...")
//   * n               types the last ">" line n more times
//   = text            the answer contains text, after the text of the "=" lines before it
//   ! text            the answer does not contain text
//   ~ regex           the answer matches the regular expression (RE2 syntax)
//   status T S/M      the status line shows the title T and the score S of the maximum M
//   inventory A, B    INV would list exactly these items, in this order ("inventory": none)
//   picture NAME      the canvas shows exactly what the drawing gfx/NAME.gfx draws
//   exit n            the run ends here with exit status n; a later ">" starts a new run
//   # ...             a comment; empty lines are ignored too
// The answer of a typed line is everything the game prints after it up to the next typed line;
// checks before the first ">" look at the start of the run.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn::author {

struct WalkCheck {
  enum class Kind { contains, lacks, matches, status, inventory, picture };
  Kind kind = Kind::contains;
  int line = 0;
  std::string text;
};

// One typed line and the checks on what follows it; a run's first step stands for its start.
struct WalkStep {
  int line = 0;
  bool typed = false;
  std::string text;
  std::vector<WalkCheck> checks;
};

// One start of the program: its keys (each with the step it belongs to), its steps and the exit
// status it must end with.
struct WalkRun {
  std::string keys;
  std::vector<std::size_t> key_steps;
  std::vector<WalkStep> steps{WalkStep{}};
  int exit_status = 0;
  int exit_line = 0;
};

struct WalkError {
  int line = 0;
  std::string message;
};

struct Walkthrough {
  std::string file;  // as shown in reports
  std::vector<WalkRun> runs;
  std::vector<WalkError> errors;  // lines that could not be read
};

Walkthrough parse_walkthrough(std::string_view content, std::string file);

// The walkthrough with the "=" lines of the given line numbers holding the given texts; every
// other byte, line ends included, as it was.
std::string with_contains_texts(std::string_view content, const std::map<int, std::string>& texts);

}  // namespace kovarn::author
