// Scratch folders, copied game folders and their removal.
#include "files/folders.h"

#include <random>
#include <system_error>

namespace kovarn {

namespace fs = std::filesystem;

std::optional<fs::path> make_scratch_folder(const std::string& prefix) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return std::nullopt;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / (prefix + std::to_string(random()));
    // create_directory returns false without an error when the name is already taken, so only a
    // folder made by this very call is handed out; a taken name just costs one of the 100 tries.
    if (fs::create_directory(candidate, error)) return candidate;
  }
  return std::nullopt;
}

bool copy_folder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // Without an overwrite option, a file that already stands at its destination makes the copy
  // fail; what was copied before a failure stays.
  fs::copy(from, to, fs::copy_options::recursive, error);
  return !error;
}

bool copy_one_file(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  return !error;
}

fs::path folder_path(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  // "games/cave/" still ends in a separator once normalized, so its filename is empty; the parent
  // path is then "games/cave".
  if (normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

fs::path game_folder_path(const fs::path& folder) {
  fs::path game = folder_path(folder);
  if (game.filename() == "." || game.filename() == "..") {
    std::error_code error;
    // "games/.." normalizes to ".", which names no game, so the real path is looked up on disk,
    // with links resolved.
    game = fs::weakly_canonical(fs::absolute(game, error), error);
  }
  return game;
}

bool is_folder_of_its_own(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool make_folder(const fs::path& path) {
  std::error_code error;
  return fs::create_directory(path, error);
}

std::error_code make_folders(const fs::path& path) {
  std::error_code error;
  // The bool result is false for a folder that stood there already too, so only the error tells
  // failure.
  fs::create_directories(path, error);
  return error;
}

bool copy_regular_files(const fs::path& from, const fs::path& to, std::string& problem) {
  std::error_code error;
  if (fs::symlink_status(from, error).type() != fs::file_type::directory) {
    problem = from.string() + " is no folder";
    return false;
  }
  fs::create_directory(to, error);
  // A listing that fails partway sets error and ends the loop, so it is reported below instead of
  // passing for the folder's end.
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    if (it->symlink_status(error).type() != fs::file_type::regular) continue;
    if (!copy_one_file(it->path(), to / it->path().filename())) {
      problem = "cannot copy " + it->path().string();
      return false;
    }
  }
  if (error) problem = "cannot copy " + from.string() + ": " + error.message();
  return !error;
}

void remove_folder(const fs::path& folder) {
  std::error_code error;
  // Links inside are removed themselves, not what they point to.
  fs::remove_all(folder, error);
}

}  // namespace kovarn
