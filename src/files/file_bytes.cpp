// Reading a file's bytes whole.
#include "files/file_bytes.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace kovarn {

// Reads a regular file in binary mode, piece by piece, into one string; a failed read gives
// nullopt, not the bytes read so far, while an empty file gives an empty string.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string bytes;
  char piece[65536];
  for (;;) {
    const std::size_t n = std::fread(piece, 1, sizeof piece, file.get());
    bytes.append(piece, n);
    // A short piece means the end or an error; ferror tells which.
    if (n < sizeof piece) break;
  }
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return bytes;
}

}  // namespace kovarn
