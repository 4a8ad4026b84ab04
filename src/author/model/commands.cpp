// The subcommands' shared check of the game folder they are given.
#include "author/model/commands.h"

#include <iostream>

namespace kovarn::author {

namespace fs = std::filesystem;

std::error_code game_folder_error(const fs::path& folder) {
  std::error_code error;
  // This overload puts a failure in error instead of throwing. A missing path may also come back
  // as the type not_found, so both tests below are needed.
  const fs::file_status status = fs::status(folder, error);
  if (error) return error;
  if (status.type() == fs::file_type::not_found) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (status.type() != fs::file_type::directory) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

std::string no_game_folder(const fs::path& folder, std::error_code error) {
  std::string message = folder.string() + ": no such game folder";
  // A missing folder gets no reason, since the message already says so. A path that is a plain
  // file gets the system's text for not_a_directory in brackets.
  if (error && error != std::errc::no_such_file_or_directory)
    message += " (" + error.message() + ")";
  return message;
}

std::error_code require_game_folder(std::string_view command, const fs::path& folder) {
  const std::error_code error = game_folder_error(folder);
  if (error)
    std::cerr << "kovarn-author " << command << ": " << no_game_folder(folder, error) << "\n";
  return error;
}

}  // namespace kovarn::author
