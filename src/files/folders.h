// Folders for the tools that play games in a place of their own: a fresh scratch folder, a
// game folder copied into it, and the scratch folder removed with everything in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kovarn {

// A new empty folder below the system's temporary folder, its name beginning with prefix;
// nullopt when none can be made.
std::optional<std::filesystem::path> make_scratch_folder(const std::string& prefix);

// Copies the folder from (its files and folders, recursively) to the new folder to; false when
// anything cannot be copied.
bool copy_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies one file to a new or replaced file; false on failure.
bool copy_one_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the folder and everything in it; what cannot be removed stays.
void remove_folder(const std::filesystem::path& folder);

}  // namespace kovarn
