// Comparing an output's place with the game folder, both with their links resolved.
#include "author/model/output_place.h"

#include <algorithm>
#include <system_error>

namespace kovarn::author {

namespace fs = std::filesystem;

bool output_in_game_folder(const fs::path& game_folder, const fs::path& output) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(game_folder, error), error);
  if (error) return false;
  const fs::path out = fs::weakly_canonical(fs::absolute(output, error), error);
  if (error) return false;
  auto part = out.begin();
  for (const fs::path& folder_part : folder) {
    if (folder_part.empty()) continue;  // the trailing "" of a folder written with a "/"
    if (part == out.end() || *part != folder_part) return false;
    ++part;
  }
  return true;
}

}  // namespace kovarn::author
