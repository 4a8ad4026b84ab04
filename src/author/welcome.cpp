// Finding the welcome picture.
#include "author/welcome.h"

#include <string>
#include <system_error>

#ifndef KOVARN_DATA_DIR
// Settles which welcome picture a game is played with by trying places in turn and taking the
// first that holds a regular file. WelcomeChooser puts a named picture before that search and the
// built-in copy after it. That copy is written once, and later calls share the file until the
// chooser is destroyed.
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
  // A path such as "/g/cave/" has an empty last part. Without this step its parent would be the
  // game folder itself, not "/g".
  if (folder.filename().empty()) folder = folder.parent_path();
  const fs::path beside = folder.parent_path() / "welcome2.gfx";
  if (fs::is_regular_file(beside, error)) return beside;
  return installed_welcome();
}

}  // namespace kovarn::author
