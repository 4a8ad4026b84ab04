// Reading a file whole.
#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kovarn {

namespace {

// Opens the path once and checks the open descriptor, so the file checked is the one read even if
// the path is replaced meanwhile. What passes is read in pieces until read returns 0; errno is
// turned into an error code before a later call can change it.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

class FileErrors : public std::error_category {
 public:
  const char* name() const noexcept override { return "kovarn files"; }
  std::string message(int) const override { return "Not a regular file"; }
};

// Reads what is left of fd, refusing more than limit bytes.
WholeFile read_to_end(int fd, std::uintmax_t limit, std::size_t expected) {
  std::string bytes;
  bytes.reserve(expected);
  char piece[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {std::nullopt, last_error()};
    // An empty file ends here too, with an empty string, which still counts as success.
    if (n == 0) return {std::move(bytes), {}};
    // Subtracting cannot wrap, as bytes never outgrows limit: with limit 10 and 8 held, a piece of
    // 3 fails since 3 > 2.
    if (static_cast<std::uintmax_t>(n) > limit - bytes.size()) {
      return {std::nullopt, std::make_error_code(std::errc::file_too_large)};
    }
    bytes.append(piece, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::error_code not_a_regular_file() {
  // Static because an error_code keeps only a pointer to its category.
  static const FileErrors category;
  return {1, category};
}

WholeFile read_whole_file(const std::filesystem::path& path, ScriptFile::Links links,
                          std::uintmax_t limit) {
  const int flags =
      O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == ScriptFile::Links::refused ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return {std::nullopt, last_error()};
  WholeFile read;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    read.error = last_error();
  } else if (S_ISDIR(info.st_mode)) {
    read.error = std::make_error_code(std::errc::is_a_directory);
  } else if (!S_ISREG(info.st_mode)) {
    read.error = not_a_regular_file();
  } else if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    read.error = std::make_error_code(std::errc::file_too_large);
  } else {
    // The size only reserves memory; a file that grows after fstat is still held to limit.
    read = read_to_end(fd, limit, static_cast<std::size_t>(info.st_size));
  }
  ::close(fd);
  return read;
}

}  // namespace kovarn
