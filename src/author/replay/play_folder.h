// A place for test and record to play a game in without copying it: a scratch folder that holds
// only what kovarn writes (the working files, and under the game's name its saves folder with
// the game's savegames copied in, regular files only, no link followed), while the game's own
// files and the welcome picture are read where they are.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "files/file_store.h"

namespace kovarn::author {

class PlayFolder {
 public:
  // A new place to play game in, its scratch folder named after prefix; nullptr (and why in
  // problem) when it cannot be made.
  static std::unique_ptr<PlayFolder> make(const std::filesystem::path& game,
                                          const std::filesystem::path& welcome,
                                          const std::string& prefix, std::string& problem);
  ~PlayFolder();
  PlayFolder(const PlayFolder&) = delete;
  PlayFolder& operator=(const PlayFolder&) = delete;

  // The folder to play in (kovarn's root folder), and the store that reads the game in place.
  const std::filesystem::path& root() const { return root_; }
  FileStore& files() { return files_; }
  // The game's name as typed at kovarn's prompt.
  const std::string& name() const { return name_; }

 private:
  PlayFolder() = default;
  std::filesystem::path root_;
  std::string name_;
  OverlayStore files_;
};

}  // namespace kovarn::author
