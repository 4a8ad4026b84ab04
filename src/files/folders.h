// Folders for the tools that play games in a place of their own: a fresh scratch folder, a
// game folder copied into it, and the scratch folder removed with everything in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kovarn {

// A new empty folder below the system's temporary folder, its name beginning with prefix;
// nullopt when none can be made.
std::optional<std::filesystem::path> make_scratch_folder(const std::string& prefix);

// Copies the folder from (its files and folders, recursively) to the new folder to; false when
// anything cannot be copied.
bool copy_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies one file to a new or replaced file; false on failure.
bool copy_one_file(const std::filesystem::path& from, const std::filesystem::path& to);

// A folder's path as it names the folder: lexically normal, with no separator at its end, so that
// its filename() is the folder's name ("games/cave/" and "games/./cave" give "games/cave").
std::filesystem::path folder_path(const std::filesystem::path& folder);

// The same for a game folder, whose own name is the game's: "." and ".." are named in full.
std::filesystem::path game_folder_path(const std::filesystem::path& folder);

// True when path is a folder itself, not a link to one.
bool is_folder_of_its_own(const std::filesystem::path& path);

// Makes a new folder; false when it cannot (or something stands there already).
bool make_folder(const std::filesystem::path& path);

// Makes the folder and the folders above it that are missing; the system's error when it cannot,
// an empty one when the folder is made or stood there already.
std::error_code make_folders(const std::filesystem::path& path);

// Makes the folder to and copies into it the regular files that stand directly in from (links,
// folders and special files are left behind, nothing is followed). False when from is not a
// folder of its own (missing, or a link) or anything cannot be copied; why in problem.
bool copy_regular_files(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string& problem);

// Removes the folder and everything in it; what cannot be removed stays.
void remove_folder(const std::filesystem::path& folder);

}  // namespace kovarn
