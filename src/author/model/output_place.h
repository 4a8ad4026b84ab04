// Where a subcommand's output may go: never into the game folder it reads, so that drawing a map
// or a contact sheet cannot replace or add a game file. Links are resolved on both sides.
#pragma once

#include <filesystem>

namespace kovarn::author {

// Whether the output file would lie in the game folder or below it.
bool output_in_game_folder(const std::filesystem::path& game_folder,
                           const std::filesystem::path& output);

}  // namespace kovarn::author
