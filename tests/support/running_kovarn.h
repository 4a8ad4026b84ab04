// A kovarn-run kept running while a test looks on: started in a folder with a pipe for its keys,
// so it waits for more, its transcript read as it comes.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kovarn::testing {

class RunningKovarn {
 public:
  explicit RunningKovarn(const std::filesystem::path& dir) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(KOVARN_RUN_PATH, KOVARN_RUN_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    keys_ = in[1];
    transcript_ = out[0];
  }
  ~RunningKovarn() {
    if (keys_ >= 0) close(keys_);
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(transcript_);
  }
  void type(const std::string& keys) const {
    ASSERT_EQ(write(keys_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads the transcript until it holds text (true), or 20 seconds pass.
  bool wait_for(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd ready{transcript_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      char piece[4096];
      const ssize_t n = read(transcript_, piece, sizeof piece);
      if (n <= 0) return false;
      seen_.append(piece, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Ends the keys and waits for the program's exit status.
  int finish() {
    close(keys_);
    keys_ = -1;
    wait_for("\x01");  // reads the rest of the transcript, to its end
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  const std::string& transcript() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
  int transcript_ = -1;
  int status_ = -1;
  std::string seen_;
};

}  // namespace kovarn::testing
