// check --fix: mends what is mechanical in a game's files (line ends to CR LF, a byte-order mark,
// blanks and tabs before statements and labels, blanks around labels, markers, section lines,
// END, %H and room and picture names, blank drawing lines, drawing records padded to their
// three-character fields, UTF-8 text turned into code page 437), each file replaced whole and
// keeping its permissions. A link is never written through nor replaced: it is reported instead.
#pragma once

#include <string>
#include <vector>

#include "author/model/findings.h"
#include "author/model/game_model.h"

namespace kovarn::author {

struct FixResult {
  std::vector<std::string> changes;   // "PATH:LINE: fixed: ..." lines
  std::vector<std::string> failures;  // files that could not be replaced
  std::vector<Finding> not_fixed;     // files left as they are, with why
};

FixResult fix_game(const GameModel& game);

// The file's bytes as --fix mends them (without writing them), with the changes said as in
// FixResult; the bytes unchanged when there is nothing to mend.
struct MendedText {
  std::string bytes;
  std::vector<std::string> changes;
};
MendedText mend_file_text(const GameModel& game, const SourceFile& source,
                          const std::string& bytes);

}  // namespace kovarn::author
