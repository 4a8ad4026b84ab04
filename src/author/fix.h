// check --fix: mends what is mechanical in a game's files (line ends to CR LF, a byte-order mark,
// blanks and tabs before statements and labels, blanks around labels, markers, section lines,
// END, %H and room and picture names, blank drawing lines, drawing records padded to their
// three-character fields, UTF-8 text turned into code page 437), each file replaced whole.
#pragma once

#include <string>
#include <vector>

#include "author/game_model.h"

namespace kovarn::author {

struct FixResult {
  std::vector<std::string> changes;   // "PATH:LINE: fixed: ..." lines
  std::vector<std::string> failures;  // files that could not be replaced
};

FixResult fix_game(const GameModel& game);

}  // namespace kovarn::author
