// Finding the welcome picture.
#include "author/model/welcome.h"

#include <string>
#include <system_error>

#include "files/file_writes.h"
#include "files/folders.h"

#ifndef KOVARN_DATA_DIR
// Looks for a picture file in a fixed order and stops at the first regular file: the chosen file,
// the one beside the game's folder, the installed one, then the built-in bytes written to a
// scratch folder. A chosen file that is missing ends the search with a problem instead of falling
// through to the next place. The scratch folder is made at most once while it succeeds, serves
// later calls too, and goes away in the destructor.
#define KOVARN_DATA_DIR ""
#endif

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Beside the program's own share folder (an installed tree may be moved), or where it was
// installed.
fs::path installed_welcome() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // A program at /opt/k/bin/kovarn-author looks for /opt/k/share/kovarn/welcome2.gfx.
    const fs::path beside =
        program.parent_path().parent_path() / "share" / "kovarn" / "welcome2.gfx";
    if (fs::is_regular_file(beside, error)) return beside;
  }
  const std::string data_dir = KOVARN_DATA_DIR;
  if (!data_dir.empty() && fs::is_regular_file(fs::path(data_dir) / "welcome2.gfx", error)) {
    return fs::path(data_dir) / "welcome2.gfx";
  }
  return {};
}

}  // namespace

fs::path welcome_picture_for(const fs::path& game) {
  std::error_code error;
  fs::path folder = fs::absolute(game, error).lexically_normal();
  // A path given as games/cave/ normalises to one with an empty last part; without this step the
  // search would look inside the game's folder, not beside it.
  if (folder.filename().empty()) folder = folder.parent_path();
  const fs::path beside = folder.parent_path() / "welcome2.gfx";
  if (fs::is_regular_file(beside, error)) return beside;
  return installed_welcome();
}

WelcomeChooser::WelcomeChooser(fs::path chosen) : chosen_(std::move(chosen)) {}

WelcomeChooser::~WelcomeChooser() {
  if (scratch_) remove_folder(*scratch_);
}

fs::path WelcomeChooser::picture_for(const fs::path& game, std::string& problem) {
  std::error_code error;
  if (!chosen_.empty()) {
    if (fs::is_regular_file(chosen_, error)) return chosen_;
    problem = "the welcome picture " + chosen_.string() + " is no file";
    return {};
  }
  if (fs::path found = welcome_picture_for(game); !found.empty()) return found;
  if (!scratch_) {
    scratch_ = make_scratch_folder("kovarn-welcome-");
    if (!scratch_) {
      problem = "cannot make a folder for the built-in welcome picture";
      return {};
    }
    const fs::path file = *scratch_ / "welcome2.gfx";
    if (!replace_file(file, *scratch_ / "welcome2.gfx.part", builtin_welcome_picture(),
                      Durability::unflushed)) {
      problem = "cannot write the built-in welcome picture to " + file.string();
      // Forgetting the folder lets a later call try again and keeps the destructor from removing
      // it a second time.
      remove_folder(*scratch_);
      scratch_.reset();
      return {};
    }
  }
  return *scratch_ / "welcome2.gfx";
}

}  // namespace kovarn::author
