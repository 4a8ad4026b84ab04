// Reading a file whole.
#include "files/whole_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace kovarn {

std::optional<std::string> read_whole_file(const std::string& path) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
  std::string bytes;
  char piece[64 * 1024];
  for (;;) {
    const std::size_t n = std::fread(piece, 1, sizeof piece, file.get());
    bytes.append(piece, n);
    if (n < sizeof piece) break;
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace kovarn
