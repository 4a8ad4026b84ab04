// What both programs in a web page share: unpacking the game's pack into the play folder,
// telling the page which of the files it keeps changed, and telling it how the program ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "hosts/web/web_host.h"

namespace kovarn {

// Writes the files of the pack at pack_path into root (files that already hold the same bytes
// are left alone, so what the player made there stays). False, with a message on standard
// error, when the pack cannot be read or a file cannot be written.
bool unpack_into(const std::filesystem::path& pack_path, const std::filesystem::path& root);

// The files below the folders the page keeps in the browser's storage (kovarn's saves and
// autosave folders, the editor's whole folder), as last told to the page. report() tells the
// page the files written since (new, or with other bytes) and those removed, so the page stores
// exactly those; the first look, made when this is made, tells nothing. Files are written by
// being replaced (a scratch file renamed over them), which changes their folder's time: while
// no folder's time changed, report() looks no further (most commands write nothing), but it
// looks at every file at least every two seconds all the same.
class FolderChanges {
 public:
  explicit FolderChanges(std::vector<std::filesystem::path> folders);
  void report();

 private:
  struct Seen {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::string bytes;
  };
  // The regular files below the folders now, with their sizes and times; the times of the
  // folders go to folder_times.
  std::map<std::string, Seen> look(
      std::map<std::string, std::filesystem::file_time_type>& folder_times) const;
  // True when no folder changed since the last look (nor just before it, within a time's
  // grain), and that look is recent.
  bool folders_as_seen(std::filesystem::file_time_type now) const;
  // True when the file may have new bytes: another size or time, or a time so near the last
  // look that a write after it may have kept the time (times are whole milliseconds).
  bool may_have_changed(const Seen& before, const Seen& now) const;

  std::vector<std::filesystem::path> folders_;
  std::map<std::string, Seen> seen_;
  std::map<std::string, std::filesystem::file_time_type> folder_times_;  // min(): none there
  std::filesystem::file_time_type last_look_;
};

// Tells the page that the program ended with status, before it could run (a wrong start);
// returns status.
int end_in_page(int status);

// Runs program on a console over the web host, then calls finish with the exit status and tells
// the page that status; returns it.
int run_in_page(std::string_view name, const std::function<void(Console&, WebHost&)>& program,
                const std::function<void(int)>& finish = {});

}  // namespace kovarn
