// A fault-injecting wrapper for the tests, preloaded into kovarn-run (LD_PRELOAD): it counts the
// calls that change a savegame's folder (rename, renameat2, unlink, and fsync of a file or the
// folder there) and ends the process at once, as a power cut or a kill would, when the call
// numbered STOP_AFTER_CALLS is about to be made. Calls on other paths are not counted.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

bool in_saves(const char* path) {
  return path != nullptr && strstr(path, "/saves/") != nullptr;
}

bool fd_in_saves(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return strstr(target, "/saves") != nullptr;
}

// Counts one call on a savegame's folder; ends the process when it is the one to stop before.
void count_call() {
  static long seen = 0;
  const char* stop = getenv("STOP_AFTER_CALLS");
  if (stop != nullptr && ++seen == atol(stop)) _exit(137);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  if (in_saves(from) || in_saves(to)) count_call();
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (in_saves(from) || in_saves(to)) count_call();
  return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(
      from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  if (in_saves(path)) count_call();
  return next<int (*)(const char*)>("unlink")(path);
}

int fsync(int fd) {
  if (fd_in_saves(fd)) count_call();
  return next<int (*)(int)>("fsync")(fd);
}

}  // extern "C"
