// Test helpers: temporary folders, fixture games, and running kovarn-run as a child process.
#include "support/support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kovarn::testing {

namespace fs = std::filesystem;

// Gives a test its own folder, files in it, and a child program run there to its end. run_kovarn
// and run_author only choose the executable. run_program starts it with three pipes, pump carries
// the input and both outputs until the outputs close or the time is up, and the exit status is
// collected last. Setup that fails throws, while a child that cannot start still comes back as a
// RunResult with its status.
fs::path source_dir() {
  return fs::path(KOVARN_SOURCE_PATH);
}

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("kovarn-test-" + std::to_string(random()));
    // create_directory returns false when the folder already exists, so a name that is taken is
    // drawn again and two tests never share a folder.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // A destructor must not throw, so errors from the walk and the removal go into this variable and
  // are dropped.
  std::error_code ignored;
  // Folders made read-only by a test must become writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // An entry is visited before increment goes down into it, so the rights added here also let
    // the walk enter a locked folder.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void TempDir::copy_fixture(std::string_view fixture) const {
  fs::path from = source_dir() / "tests" / "games" / fixture;
  if (!fs::is_directory(from)) throw std::runtime_error("no fixture " + from.string());
  fs::copy(from, path_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  // An empty file inserts nothing and sets failbit on text alone; str() still returns "", so an
  // empty file is not an error.
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view content) {
  // A bare file name has an empty parent path, which create_directories would not accept.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

// Reads everything from two pipes while writing input to a third, until the child closes
// its output or the deadline passes.
void pump(int in_fd, std::string_view input, int out_fd, int err_fd, RunResult& result,
          std::chrono::steady_clock::time_point deadline, pid_t child) {
  std::size_t written = 0;
  // The child sees the end of its input only when this end is closed, so empty input closes it at
  // once. From here on, -1 means closed.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    int count = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (out_open) {
      fds[count] = {out_fd, POLLIN, 0};
      out_index = count++;
    }
    if (err_open) {
      fds[count] = {err_fd, POLLIN, 0};
      err_index = count++;
    }
    if (in_fd >= 0) {
      fds[count] = {in_fd, POLLOUT, 0};
      in_index = count++;
    }
    // Worked out anew each round, so the limit covers the whole run and not each wait. When poll
    // times out, the next round finds nothing left and kills the child.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      break;
    }
    int ready = poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count()));
    if (ready < 0) continue;
    // Any event counts, not only POLLIN: a closed pipe may report just POLLHUP, and only the read
    // that then returns 0 ends this stream.
    if (out_index >= 0 && fds[out_index].revents) {
      ssize_t n = read(out_fd, buffer, sizeof buffer);
      if (n <= 0)
        out_open = false;
      else
        result.transcript.append(buffer, static_cast<std::size_t>(n));
    }
    if (err_index >= 0 && fds[err_index].revents) {
      ssize_t n = read(err_fd, buffer, sizeof buffer);
      if (n <= 0)
        err_open = false;
      else
        result.errors.append(buffer, static_cast<std::size_t>(n));
    }
    if (in_index >= 0 && fds[in_index].revents) {
      // A child that no longer reads shows up as an event without POLLOUT or as a failed write.
      // Either way the input is given up, while its output is still collected.
      ssize_t n = (fds[in_index].revents & POLLOUT)
                      ? write(in_fd, input.data() + written, input.size() - written)
                      : -1;
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
}

}  // namespace

std::string keys_playing(std::string_view game, const std::vector<std::string>& commands) {
  // For game "cave" and the command "n" the keys are "cave\rxn\rquit\r"; the x is the one key that
  // answers the loading message, so it has no return after it.
  std::string keys = std::string(game) + "\rx";
  for (const std::string& command : commands) keys += command + "\r";
  return keys + "quit\r";
}

RunResult run_kovarn(const fs::path& dir, std::string_view input,
                     const std::vector<std::string>& args, int timeout_seconds) {
  return run_program(KOVARN_RUN_PATH, dir, input, args, timeout_seconds);
}

RunResult run_author(const fs::path& dir, const std::vector<std::string>& args,
                     std::string_view input, int timeout_seconds) {
  return run_program(KOVARN_AUTHOR_PATH, dir, input, args, timeout_seconds);
}

RunResult run_program(const fs::path& program_path, const fs::path& dir, std::string_view input,
                      const std::vector<std::string>& args, int timeout_seconds) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe");
  // Without this, writing to a child that has already exited would kill the test process; ignored,
  // the write fails and pump handles it.
  signal(SIGPIPE, SIG_IGN);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The copies on 0, 1 and 2 stay open. A child that kept the write end of its own input would
    // never see that input end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string program = program_path.string();
    argv.push_back(program.data());
    // execv takes pointers to writable characters, so argv points into these copies, which must
    // not change size afterwards.
    std::vector<std::string> copies = args;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop the child's ends: with its own write ends still open, the outputs would
  // never reach their end and pump would run to the deadline.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  pump(in_pipe[1], input, out_pipe[0], err_pipe[0], result,
       std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds), child);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A run killed at the deadline by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace kovarn::testing
