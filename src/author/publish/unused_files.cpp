// Finding the pictures no room shows, by the facts check reads.
#include "author/publish/unused_files.h"

#include "author/model/game_facts.h"
#include "author/model/game_model.h"

namespace kovarn::author {

std::vector<std::string> unused_files(const std::filesystem::path& game_folder,
                                      const std::string& name,
                                      const std::vector<PackedFile>& files) {
  const GameFacts facts = gather_facts(read_game(game_folder));
  const std::string pictures = name + "/gfx/";
  std::vector<std::string> unused;
  for (const PackedFile& file : files) {
    if (file.folder || !file.path.starts_with(pictures)) continue;
    const std::string_view relative = std::string_view(file.path).substr(pictures.size());
    // A picture and its description both stand for the picture of that name.
    const bool picture = relative.ends_with(".gfx");
    if (!picture && !relative.ends_with(".txt")) continue;
    const std::string shown(relative.substr(0, relative.size() - 4));
    if (!facts.used_pictures.contains(shown)) unused.push_back(file.path);
  }
  return unused;
}

}  // namespace kovarn::author
