// Replacing, appending to and removing files, and their stamps.
#include "files/file_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace kovarn {

namespace {

// The result of a call that just failed: its reason, taken before anything else can change it.
FileResult failed_now() {
  return {std::error_code(errno, std::generic_category())};
}

FileResult checked(bool succeeded) {
  return succeeded ? FileResult{} : failed_now();
}

FileResult write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return failed_now();
    if (written == 0) return {std::make_error_code(std::errc::no_space_on_device)};
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// The permissions a new file takes: those of the regular file it is to replace, or none (the
// system's default for a new file) when nothing or something else stands there.
std::optional<mode_t> mode_to_keep(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_mode & 0777;
}

// Creates path as a new file of its own: a stale entry of that name (a left-over scratch file,
// a planted link) is removed first, and the file is never opened through a link. Given a mode,
// the file has exactly that mode before anything is written into it, so content meant for a
// private file is never readable by others. fd is -1 on failure.
FileResult create_new(const std::filesystem::path& path, int& fd,
                      std::optional<mode_t> mode = std::nullopt) {
  ::unlink(path.c_str());
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              mode.value_or(0666));
  if (fd < 0) return failed_now();
  if (mode && ::fchmod(fd, *mode) != 0) {
    FileResult result = failed_now();
    ::close(fd);
    fd = -1;
    ::unlink(path.c_str());
    return result;
  }
  return {};
}

// Writes content into the new file path (made as create_new makes it); on any failure no file
// is left.
FileResult write_new(const std::filesystem::path& path, std::string_view content,
                     Durability durability, std::optional<mode_t> mode) {
  int fd = -1;
  if (FileResult created = create_new(path, fd, mode); !created) return created;
  FileResult result = write_all(fd, content);
  if (result && durability == Durability::flushed) result = checked(::fsync(fd) == 0);
  if (::close(fd) != 0 && result) result = failed_now();
  if (!result) ::unlink(path.c_str());
  return result;
}

// A scratch name no other program and no other call of this one uses at the same time: the
// given name with this process's id and a count added. A stale file of that name can only be
// left by a program that has ended.
std::filesystem::path scratch_of_own(const std::filesystem::path& scratch) {
  static std::atomic<unsigned long> count{0};
  std::filesystem::path own = scratch;
  own += "-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
  return own;
}

// Puts scratch in path's place. A file that need not reach the disk first is swapped in and
// the old one, now under the scratch name, removed: renaming a new file over an existing one
// makes some file systems (ext4) write the new file's data out at once, which costs a working
// file's every change a trip to the disk. Either way path names the old or the whole new file
// at every moment.
FileResult put_in_place(const std::filesystem::path& scratch, const std::filesystem::path& path,
                        Durability durability) {
#ifdef RENAME_EXCHANGE
  auto exchange = [&] {
    return ::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
  };
  if (durability == Durability::unflushed && exchange()) {
    if (::unlink(scratch.c_str()) == 0 || errno != EISDIR) return {};
    // path was a folder, which a file never replaces: swapped back, the replacement fails.
    exchange();
    return {std::make_error_code(std::errc::is_a_directory)};
  }
#else
  (void)durability;
#endif
  // No file to swap with yet, or a file system that cannot swap: a plain rename.
  return checked(std::rename(scratch.c_str(), path.c_str()) == 0);
}

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The refusals of a file system that cannot flush a folder at all.
bool cannot_flush_folders(int error) {
  return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

FileResult write_new_file(const std::filesystem::path& path, std::string_view content,
                          Durability durability) {
  return write_new(path, content, durability, std::nullopt);
}

FileResult write_new_file_like(const std::filesystem::path& path, std::string_view content,
                               Durability durability, const std::filesystem::path& replaced) {
  return write_new(path, content, durability, mode_to_keep(replaced));
}

FileResult replace_file(const std::filesystem::path& path, const std::filesystem::path& scratch,
                        std::string_view content, Durability durability) {
  // Flushed before the rename, so after a crash path holds the old or the whole new content.
  FileResult written = write_new(scratch, content, durability, mode_to_keep(path));
  if (!written) return written;
  FileResult placed = put_in_place(scratch, path, durability);
  if (!placed) ::unlink(scratch.c_str());
  return placed;
}

FileResult replace_shared_file(const std::filesystem::path& path,
                               const std::filesystem::path& scratch, std::string_view content) {
  return replace_file(path, scratch_of_own(scratch), content, Durability::flushed);
}

FileResult rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return checked(std::rename(from.c_str(), to.c_str()) == 0);
}

FileResult flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed_now();
  FileResult flushed = checked(::fsync(fd) == 0);
  if (!flushed && cannot_flush_folders(flushed.error.value())) flushed = {};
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

FileResult append_to_file(const std::filesystem::path& path, std::string_view text) {
  RecordFile file;
  if (FileResult opened = file.open(path, false); !opened) return opened;
  return file.append(text);
}

FileResult remove_file(const std::filesystem::path& path) {
  return checked(::unlink(path.c_str()) == 0);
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

FileResult RecordFile::open(const std::filesystem::path& path, bool empty_first) {
  close();
  // Emptied means made anew, never through whatever stands under the name.
  if (empty_first) return create_new(path, fd_);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  return checked(fd_ >= 0);
}

FileResult RecordFile::append(std::string_view record) {
  if (fd_ < 0) return {std::make_error_code(std::errc::bad_file_descriptor)};
  const off_t before = ::lseek(fd_, 0, SEEK_END);
  if (before < 0) return failed_now();
  FileResult written = write_all(fd_, record);
  if (!written && ::ftruncate(fd_, before) != 0) close();
  return written;
}

void RecordFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kovarn
