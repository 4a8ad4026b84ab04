// The pictures of a game that nothing shows: no room's "%D" and no LOADDRAW names them. publish
// leaves them (and their descriptions) out of the page unless asked to keep them, and lists
// them either way, so a large drawing no room shows does not go along unseen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pack/game_pack.h"

namespace kovarn::author {

// The paths (below name + "/") of the packed files that are pictures nothing shows, or the
// descriptions of such pictures, in the order of files.
std::vector<std::string> unused_files(const std::filesystem::path& game_folder,
                                      const std::string& name,
                                      const std::vector<PackedFile>& files);

}  // namespace kovarn::author
