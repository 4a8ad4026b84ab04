// check: reads a game folder as play would and finds what would make it misbehave: line ends and
// characters, the header, each room's parts, blocks that can never run or never end, statements
// off their columns or misspelled, references to rooms, pictures, items and timers that do not
// exist, drawing records that are not what the renderer reads, and the game as a whole. The
// checks themselves are listed in checks.h.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "author/model/findings.h"
#include "author/model/game_model.h"

namespace kovarn::author {

// The findings sorted by file and line, repeated kinds folded, each cause before what follows
// from it, and those about the game as a whole (items never given, rooms never reached) after
// the others.
// kept: how many findings of a kind are kept in a file.
std::vector<Finding> check_game(const GameModel& game, int kept = FindingList::kept_of_a_kind);

// Reads and checks the folder.
std::vector<Finding> check_folder(const std::filesystem::path& folder);

// A drawing record written as five whole numbers with blanks between them but without the
// zeros that pad each to three characters, such as "300 120 41 1 15".
bool record_can_be_padded(const std::string& record);

}  // namespace kovarn::author
