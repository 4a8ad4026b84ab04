// The scratch folder to play a game in, with its savegames copied and the rest read in place.
#include "author/replay/play_folder.h"

#include "files/folders.h"

namespace kovarn::author {

namespace fs = std::filesystem;

std::unique_ptr<PlayFolder> PlayFolder::make(const fs::path& game, const fs::path& welcome,
                                             const std::string& prefix, std::string& problem) {
  std::optional<fs::path> root = make_scratch_folder(prefix);
  if (!root) {
    problem = "cannot make a folder to play in";
    return nullptr;
  }
  std::unique_ptr<PlayFolder> folder(new PlayFolder());
  folder->root_ = *root;
  folder->name_ = folder_path(game).filename().string();
  const fs::path played = *root / folder->name_;
  // The saves folder, when the game has one of its own: its savegames copied, since SAVE writes
  // there; a link, a folder or a special file in it is left behind.
  const fs::path saves = game / "saves";
  const bool has_saves = is_folder_of_its_own(saves);
  if (!make_folder(played) ||
      (has_saves && !copy_regular_files(saves, played / "saves", problem))) {
    if (problem.empty()) problem = "cannot prepare " + root->string() + " to play in";
    return nullptr;
  }
  folder->files_.read_in_place(played, game);
  folder->files_.read_in_place(*root / "welcome2.gfx", welcome);
  return folder;
}

PlayFolder::~PlayFolder() {
  remove_folder(root_);
}

}  // namespace kovarn::author
