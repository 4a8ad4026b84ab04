// The inventory store on the file `inv`.
#include "interpreter/inventory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/script_file.h"

namespace kovarn {

namespace {

constexpr char ctrl_z = 26;
constexpr off_t ctrl_z_reach = 128;

// Where the file's text ends when that is at a Ctrl-Z within its last 128 bytes; -1 otherwise.
off_t ctrl_z_end(int fd) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size <= 0) return -1;
  // The text ends at the file's first Ctrl-Z, so the whole file is searched for it.
  char piece[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, piece, sizeof piece, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    if (const void* found = std::memchr(piece, ctrl_z, static_cast<std::size_t>(n))) {
      const off_t at = offset + (static_cast<const char*>(found) - piece);
      return at >= size - ctrl_z_reach ? at : -1;
    }
    offset += n;
  }
}

}  // namespace

void add_item(const std::string& item) {
  const int fd = ::open(inventory_file, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const off_t end = ctrl_z_end(fd);
  const bool cut = end < 0 || ::ftruncate(fd, end) == 0;
  ::close(fd);
  if (!cut) return;
  std::FILE* inventory = std::fopen(inventory_file, "ab");
  if (inventory == nullptr) return;
  const std::string line = item + std::string(line_end);
  std::fwrite(line.data(), 1, line.size(), inventory);
  std::fclose(inventory);
}

bool has_item(const std::string& item) {
  std::optional<ScriptFile> inventory = ScriptFile::open(inventory_file);
  if (!inventory) return false;
  while (std::optional<std::string> line = read_script_line(*inventory)) {
    if (*line == item) return true;
  }
  return false;
}

void remove_item(const std::string& item) {
  std::optional<ScriptFile> inventory = ScriptFile::open(inventory_file);
  if (!inventory) return;
  std::string kept;
  while (std::optional<std::string> line = read_script_line(*inventory)) {
    if (*line == item) continue;
    kept += *line;
    kept += line_end;
  }
  inventory.reset();
  replace_file(inventory_file, inventory_scratch, kept);
}

}  // namespace kovarn
