// Watching a game folder for saves with inotify: every folder in it (rooms/, gfx/, and any made
// later) is watched, and a burst of events is taken as one save (debounce.h). The watch blocks
// in poll() on the inotify descriptor and an event descriptor that stop() signals, so it wakes
// only for a change or to stop.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "author/serve/debounce.h"

namespace kovarn::author {

class FolderWatch {
 public:
  // A watch of folder and the folders in it; nullptr, and why in problem, when it cannot be set.
  static std::unique_ptr<FolderWatch> start(const std::filesystem::path& folder,
                                            std::string& problem, Debounce debounce = Debounce());
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  enum class Wake { changed, stopped };
  // Blocks until a burst of changes is over (changed) or stop() was called (stopped, and from
  // then on at once).
  Wake wait();
  // Ends every wait; safe from any thread and from a signal's thread.
  void stop();

 private:
  FolderWatch() = default;
  void watch_tree(const std::filesystem::path& folder);
  void read_events();

  int inotify_ = -1;
  int stop_event_ = -1;
  std::map<int, std::filesystem::path> folders_;  // by watch descriptor
  Debounce debounce_;
};

}  // namespace kovarn::author
