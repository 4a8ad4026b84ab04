// The lock on the folder played in.
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kovarn {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

PlayFolderLock::PlayFolderLock(const std::filesystem::path& folder)
    : path_(folder / play_lock_file) {
  // Opened read-only (a lock needs no more), never through a link, never waiting on a FIFO.
  constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // A holder that ends removes the file it made; the few tries cover a file removed between
  // being opened here and being locked.
  for (int attempt = 0; attempt < 5; ++attempt) {
    created_ = true;
    fd_ = ::open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd_ < 0 && errno == EEXIST) {
      created_ = false;
      fd_ = ::open(path_.c_str(), flags);
      if (fd_ < 0 && errno == ENOENT) continue;
    }
    if (fd_ < 0) return;
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) break;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) state_ = State::held_elsewhere;
      break;
    }
    struct stat named {};
    if (::lstat(path_.c_str(), &named) == 0 && same_file(opened, named)) {
      state_ = State::held;
      return;
    }
    ::close(fd_);  // the file was removed (and perhaps made anew) meanwhile: once more
    fd_ = -1;
  }
  release();
}

PlayFolderLock::~PlayFolderLock() {
  release();
}

void PlayFolderLock::release() {
  if (fd_ < 0) return;
  // The file this program made goes before the lock does, so the folder is left as it was.
  if (created_ && state_ != State::held_elsewhere) ::unlink(path_.c_str());
  ::close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

}  // namespace kovarn
