// check's findings about the game folder itself, by the folder rule: links out of the folder,
// links that lead nowhere or round in a loop, FIFOs, devices and sockets, files over the size
// limit and names that cannot be used or published. Nothing is opened to find them, so a FIFO
// never blocks check and a huge file is never read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "author/model/findings.h"
#include "author/model/game_facts.h"
#include "author/model/game_model.h"

namespace kovarn::author {

// Adds a finding for each entry of the game folder that the folder rule refuses.
void check_folder_entries(const GameModel& game, const GameFacts& facts, FindingList& findings);

// For a reference to a room or picture name that the game lacks, whose file would be
// folder/NAME.extension (such as rooms/NAME.rm): why, when the folder rule refuses the name or
// the file (" (...)"), or "".
std::string refused_reference_hint(const GameFacts& facts, std::string_view folder,
                                   std::string_view name, std::string_view extension);

}  // namespace kovarn::author
