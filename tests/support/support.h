// Test helpers: a temporary working folder filled from fixture games, file reading and
// writing, and running kovarn-run there with given keys on standard input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn::testing {

// A build with AddressSanitizer, whose shadow memory and quarantine of freed blocks make a
// process's peak memory no measure of what the program keeps: memory bounds are not held there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized_memory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized_memory = true;
#else
inline constexpr bool sanitized_memory = false;
#endif
#else
inline constexpr bool sanitized_memory = false;
#endif

// The repository's folder (tests/games/... lives below it).
std::filesystem::path source_dir();

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Copies the contents of tests/games/<fixture> (files and folders) into this folder.
  void copy_fixture(std::string_view fixture) const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

struct RunResult {
  int status = -1;         // the exit status, or 128 + signal when killed by one
  std::string transcript;  // standard output
  std::string errors;      // standard error
};

// Whether text holds part anywhere.
inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The keys that choose the game, answer its loading message, enter each command and QUIT.
std::string keys_playing(std::string_view game, const std::vector<std::string>& commands);

// Runs kovarn-run with args in folder dir, standard input holding exactly input. A run that
// takes longer than timeout_seconds is killed (status 128 + 9) so a hang fails the test.
RunResult run_kovarn(const std::filesystem::path& dir, std::string_view input,
                     const std::vector<std::string>& args = {}, int timeout_seconds = 60);

// The same for kovarn-author with its arguments.
RunResult run_author(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     std::string_view input = {}, int timeout_seconds = 120);

// The same for any program.
RunResult run_program(const std::filesystem::path& program, const std::filesystem::path& dir,
                      std::string_view input, const std::vector<std::string>& args,
                      int timeout_seconds);

}  // namespace kovarn::testing
