// One player per folder: kovarn, kovarn-gfx and kovarn-run hold an flock on the lock file
// kovarn.lock in the folder they play in, from before they touch any other file until they end,
// so two programs never share the working files, scratch files and savegames of one folder.
// The file is only a place to hold the lock: made empty by the first program and removed again
// when it ends (one that was there before is left there), never written.
#pragma once

#include <filesystem>

namespace kovarn {

// The lock file's name in the folder played in.
inline constexpr const char* play_lock_file = "kovarn.lock";

class PlayFolderLock {
 public:
  enum class State {
    held,            // this program holds the folder
    held_elsewhere,  // another program holds it
    unavailable,     // no lock can be had here (a read-only folder, a file system without
                     // locks, something other than a regular file at the lock's name)
  };
  // Tries to take the lock of folder at once, never waiting.
  explicit PlayFolderLock(const std::filesystem::path& folder);
  PlayFolderLock(const PlayFolderLock&) = delete;
  PlayFolderLock& operator=(const PlayFolderLock&) = delete;
  ~PlayFolderLock();

  State state() const { return state_; }

 private:
  void release();

  std::filesystem::path path_;
  int fd_ = -1;
  bool created_ = false;  // this program made the lock file
  State state_ = State::unavailable;
};

}  // namespace kovarn
