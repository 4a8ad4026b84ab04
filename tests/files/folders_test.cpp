// Naming folders: a folder's path as it names the folder, and a game folder's in full.
#include "files/folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kovarn {
namespace {

namespace fs = std::filesystem;

TEST(FolderPath, NamesTheFolderWhateverItsSpelling) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"games/cave", "games/cave"},
      {"games/cave/", "games/cave"},
      {"games/./cave", "games/cave"},
      {"./cave//", "cave"},
      {"games/x/../cave/", "games/cave"},
      {"/", "/"},
      {".", "."},
  };
  for (const auto& [given, named] : cases) EXPECT_EQ(folder_path(given), fs::path(named)) << given;
  EXPECT_EQ(folder_path("games/cave/").filename(), "cave");
}

TEST(GameFolderPath, NamesDotAndDotDotInFull) {
  const fs::path here = fs::current_path();
  EXPECT_EQ(game_folder_path("."), here);
  EXPECT_EQ(game_folder_path("./"), here);
  EXPECT_EQ(game_folder_path(".."), here.parent_path());
  EXPECT_EQ(game_folder_path("games/cave/"), fs::path("games/cave"));
}

}  // namespace
}  // namespace kovarn
