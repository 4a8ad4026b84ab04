// The scratch folder a fuzz target plays in: made once (in memory where possible), removed when
// the fuzzer exits, with helpers to write its files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kovarn::fuzzing {

inline std::string& folder_path() {
  static std::string path;
  return path;
}

inline void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_path(), ignored);
}

// The folder, made on the first call.
inline const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string path = (base / "kovarn-fuzz-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    folder_path() = path;
    std::atexit(remove_folder);
    return std::filesystem::path(path);
  }();
  return made;
}

// Writes content to the file name below the folder, making its folders.
inline void write(const std::string& name, const std::string& content) {
  const std::filesystem::path path = folder() / name;
  std::filesystem::create_directories(path.parent_path());
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
}

}  // namespace kovarn::fuzzing
