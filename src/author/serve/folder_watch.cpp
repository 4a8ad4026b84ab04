// The inotify watch of a game folder.
#include "author/serve/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// IN_ONLYDIR is no event but a condition: adding a watch fails if the path is not a folder.
constexpr std::uint32_t watched_events = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                         IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::start(const fs::path& folder, std::string& problem,
                                                Debounce debounce) {
  std::unique_ptr<FolderWatch> watch(new FolderWatch());
  watch->debounce_ = debounce;
  // Must not block, because read_events() reads until nothing is left and would otherwise hang on
  // its last read, out of reach of stop().
  watch->inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  watch->stop_event_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Returning here destroys the half-made watch, and the destructor closes whichever descriptor
  // was opened.
  if (watch->inotify_ < 0 || watch->stop_event_ < 0) {
    problem = std::string("cannot watch files: ") + std::strerror(errno);
    return nullptr;
  }
  watch->watch_tree(folder);
  // watch_tree() enters the folder itself before those below it, so an empty map means the game
  // folder could not be watched. A failure further down does not end the start.
  if (watch->folders_.empty()) {
    problem = "cannot watch " + folder.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  return watch;
}

FolderWatch::~FolderWatch() {
  if (inotify_ >= 0) close(inotify_);
  if (stop_event_ >= 0) close(stop_event_);
}

// Adds a watch for folder and every folder below it; links are not followed, a folder that
// cannot be read is passed over.
void FolderWatch::watch_tree(const fs::path& folder) {
  // The watch is set before the folder is listed, so a folder made in between shows up in the
  // listing, as an event, or both. Both do no harm: inotify gives the same descriptor for a folder
  // already watched, and only its path is stored again.
  const int descriptor =
      inotify_add_watch(inotify_, folder.c_str(), watched_events | IN_DONT_FOLLOW);
  if (descriptor < 0) return;
  folders_[descriptor] = folder;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_directory(error) && !entry->is_symlink(error)) watch_tree(entry->path());
  }
}

// Takes every event waiting; a folder made in the game folder is watched too.
void FolderWatch::read_events() {
  alignas(inotify_event) std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t got = read(inotify_, buffer.data(), buffer.size());
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      // Events vary in length: len counts the name with its padding, so this step lands on the
      // next header.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // The kernel has dropped this watch, for instance because the folder was deleted. Its entry
      // goes, as the descriptor no longer stands for that folder.
      if ((event->mask & IN_IGNORED) != 0) {
        folders_.erase(event->wd);
        continue;
      }
      const auto folder = folders_.find(event->wd);
      if ((event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 &&
          folder != folders_.end() && event->len > 0) {
        // The whole tree is walked, since a folder moved in, or filled quickly, may already hold
        // others whose making gave no event here.
        watch_tree(folder->second / event->name);
      }
      debounce_.event(Debounce::Clock::now());
    }
  }
}

FolderWatch::Wake FolderWatch::wait() {
  for (;;) {
    int timeout = -1;
    if (const auto due = debounce_.due()) {
      // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and the loop would
      // spin until the burst is due.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Debounce::Clock::now());
      // A burst already overdue gives a negative number, which poll() would take as no time limit.
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    std::array<pollfd, 2> waits{pollfd{stop_event_, POLLIN, 0}, pollfd{inotify_, POLLIN, 0}};
    const int ready = poll(waits.data(), waits.size(), timeout);
    if (ready < 0 && errno != EINTR) return Wake::stopped;
    // Looked at before the changes, so a stop wins over a burst. The event's counter is never read
    // back, so the descriptor stays readable and later waits return at once.
    if ((waits[0].revents & POLLIN) != 0) return Wake::stopped;
    if ((waits[1].revents & POLLIN) != 0) read_events();
    // Tried after every wake, whether by an event, the timeout or a signal; until the burst is
    // over the loop goes round with a new timeout.
    if (debounce_.take(Debounce::Clock::now())) return Wake::changed;
  }
}

void FolderWatch::stop() {
  // An eventfd takes writes of eight bytes, hence the 64-bit one.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t wrote = write(stop_event_, &one, sizeof one);
}

}  // namespace kovarn::author
