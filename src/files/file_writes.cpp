// Replacing, appending to and removing files, and their stamps.
#include "files/file_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kovarn {

namespace {

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Creates path as a new file of its own: a stale entry of that name (a left-over scratch file,
// a planted link) is removed first, and the file is never opened through a link.
int create_new(const std::filesystem::path& path) {
  ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Puts scratch in path's place. A file that need not reach the disk first is swapped in and
// the old one, now under the scratch name, removed: renaming a new file over an existing one
// makes some file systems (ext4) write the new file's data out at once, which costs a working
// file's every change a trip to the disk. Either way path names the old or the whole new file
// at every moment.
bool put_in_place(const std::filesystem::path& scratch, const std::filesystem::path& path,
                  Durability durability) {
#ifdef RENAME_EXCHANGE
  auto exchange = [&] {
    return ::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
  };
  if (durability == Durability::unflushed && exchange()) {
    if (::unlink(scratch.c_str()) == 0 || errno != EISDIR) return true;
    // path was a folder, which a file never replaces: swapped back, the replacement fails.
    exchange();
    return false;
  }
#else
  (void)durability;
#endif
  // No file to swap with yet, or a file system that cannot swap: a plain rename.
  return std::rename(scratch.c_str(), path.c_str()) == 0;
}

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Removes path, keeping errno for the caller's message.
void remove_keeping_reason(const std::filesystem::path& path) {
  const int reason = errno;
  ::unlink(path.c_str());
  errno = reason;
}

}  // namespace

bool write_new_file(const std::filesystem::path& path, std::string_view content,
                    Durability durability) {
  const int fd = create_new(path);
  if (fd < 0) return false;
  bool written =
      write_all(fd, content) && (durability == Durability::unflushed || ::fsync(fd) == 0);
  if (!written) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
  } else {
    written = ::close(fd) == 0;
  }
  if (!written) remove_keeping_reason(path);
  return written;
}

bool replace_file(const std::filesystem::path& path, const std::filesystem::path& scratch,
                  std::string_view content, Durability durability) {
  // Flushed before the rename, so after a crash path holds the old or the whole new content.
  if (!write_new_file(scratch, content, durability)) return false;
  if (put_in_place(scratch, path, durability)) return true;
  remove_keeping_reason(scratch);
  return false;
}

bool rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

bool is_regular_or_missing(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

bool entry_exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string failure_reason() {
  return std::strerror(errno);
}

bool append_to_file(const std::filesystem::path& path, std::string_view text) {
  RecordFile file;
  return file.open(path, false) && file.append(text);
}

bool remove_file(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0;
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uintmax_t>(info.st_size), nanoseconds(info.st_mtim),
                   nanoseconds(info.st_ctim), info.st_dev, info.st_ino};
}

RecordFile::RecordFile(RecordFile&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

RecordFile::~RecordFile() {
  close();
}

bool RecordFile::open(const std::filesystem::path& path, bool empty_first) {
  close();
  if (empty_first) {
    // Emptied means made anew, never through whatever stands under the name.
    fd_ = create_new(path);
    return fd_ >= 0;
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool RecordFile::append(std::string_view record) {
  if (fd_ < 0) return false;
  const off_t before = ::lseek(fd_, 0, SEEK_END);
  if (before < 0) return false;
  if (write_all(fd_, record)) return true;
  const int reason = errno;
  if (::ftruncate(fd_, before) != 0) close();
  errno = reason;
  return false;
}

void RecordFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kovarn
