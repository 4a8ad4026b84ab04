// A wrapper for the tests, preloaded into kovarn-run (LD_PRELOAD), that shows the order of the
// calls that make files durable and put them in place: every fsync (with the path of what was
// flushed), rename, renameat2 and unlink is appended as a line to the file FILE_CALLS_LOG
// ("fsync PATH", "rename FROM TO", "unlink PATH"). With FAIL_FSYNC_OF set, an fsync of a path
// ending in that text fails with the errno FAIL_FSYNC_ERRNO (EIO when unset) instead; with
// FAIL_RENAME_TO set, a rename onto a path ending in that text fails with EIO. With
// FILE_CALLS_LOG_MODES set, each fsync line ends with the permissions of what was flushed
// ("fsync PATH mode 600"). Locks: with FAIL_FLOCK_OF set, an flock of a file whose path ends in
// that text fails with EWOULDBLOCK, as when another program holds it; with
// REPLACE_BEFORE_FLOCK_OF set, PATH.planted is renamed over such a file's PATH just before it is
// locked, as another program replacing the lock file between its open and its lock would.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void log_line(const std::string& line) {
  const char* log = getenv("FILE_CALLS_LOG");
  if (log == nullptr) return;
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) {
    // The log is the test's own; a failed write shows as a missing line.
  }
  close(fd);
}

std::string path_of(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string("?");
}

bool ends_with(const std::string& text, const char* end) {
  const std::size_t size = strlen(end);
  return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

}  // namespace

extern "C" {

int fsync(int fd) {
  const std::string path = path_of(fd);
  const char* fail = getenv("FAIL_FSYNC_OF");
  if (fail != nullptr && *fail != '\0' && ends_with(path, fail)) {
    log_line("fsync-failed " + path);
    const char* number = getenv("FAIL_FSYNC_ERRNO");
    errno = number != nullptr ? atoi(number) : EIO;
    return -1;
  }
  std::string line = "fsync " + path;
  struct stat info {};
  if (getenv("FILE_CALLS_LOG_MODES") != nullptr && fstat(fd, &info) == 0) {
    char mode[16];
    snprintf(mode, sizeof mode, " mode %o", static_cast<unsigned>(info.st_mode & 07777));
    line += mode;
  }
  log_line(line);
  return next<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) {
  const char* fail = getenv("FAIL_RENAME_TO");
  if (fail != nullptr && *fail != '\0' && ends_with(to, fail)) {
    log_line(std::string("rename-failed ") + from + " " + to);
    errno = EIO;
    return -1;
  }
  log_line(std::string("rename ") + from + " " + to);
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  log_line(std::string("rename ") + from + " " + to);
  return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(
      from_dir, from, to_dir, to, flags);
}

int flock(int fd, int operation) {
  const std::string path = path_of(fd);
  const char* fail = getenv("FAIL_FLOCK_OF");
  if (fail != nullptr && *fail != '\0' && ends_with(path, fail)) {
    log_line("flock-failed " + path);
    errno = EWOULDBLOCK;
    return -1;
  }
  const char* replace = getenv("REPLACE_BEFORE_FLOCK_OF");
  if (replace != nullptr && *replace != '\0' && ends_with(path, replace)) {
    const std::string planted = path + ".planted";
    next<int (*)(const char*, const char*)>("rename")(planted.c_str(), path.c_str());
    log_line("flock-replaced " + path);
  }
  return next<int (*)(int, int)>("flock")(fd, operation);
}

int unlink(const char* path) {
  log_line(std::string("unlink ") + path);
  return next<int (*)(const char*)>("unlink")(path);
}

}  // extern "C"
