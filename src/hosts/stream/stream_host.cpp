// The stream front end: unbuffered reads of the key bytes, buffered writes of the transcript.
#include "hosts/stream/stream_host.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/program_end.h"

namespace kovarn {

namespace {

constexpr std::size_t read_chunk = 4096;
constexpr std::size_t output_limit = 1 << 16;  // written out once this much has gathered

// True when a read on fd would not block now (a byte, the end, or an error waits).
bool readable_now(int fd) {
  pollfd request{fd, POLLIN, 0};
  for (;;) {
    int ready = poll(&request, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // let read() report the trouble
  }
}

}  // namespace

StreamHost::StreamHost(int in_fd, int out_fd, bool editor_mode)
    : in_fd_(in_fd), out_fd_(out_fd), editor_mode_(editor_mode) {}

StreamHost::~StreamHost() {
  flush();
}

void StreamHost::transcript(std::string_view bytes) {
  output_.append(bytes);
  if (output_.size() >= output_limit) flush();
}

void StreamHost::flush() {
  std::size_t written = 0;
  while (!output_gone_ && written < output_.size()) {
    ssize_t n = write(out_fd_, output_.data() + written, output_.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // The reader has gone: nothing more can be delivered, and play goes on without it.
    if (n <= 0) output_gone_ = true;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  output_.clear();
}

StreamHost::Fill StreamHost::fill(bool wait) {
  if (ended_) return Fill::ended;
  if (!wait && !readable_now(in_fd_)) return Fill::none_yet;
  if (wait) flush();  // whoever types the keys sees everything written before the wait
  if (read_pos_ == input_.size()) {
    input_.clear();
    read_pos_ = 0;
  }
  char chunk[read_chunk];
  for (;;) {
    ssize_t n = read(in_fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return Fill::ended;
    }
    input_.append(chunk, static_cast<std::size_t>(n));
    return Fill::read;
  }
}

bool StreamHost::key_waiting(bool wait) {
  for (;;) {
    if (read_pos_ < input_.size()) {
      if (after_cr_) {
        after_cr_ = false;
        if (input_[read_pos_] == '\n') {
          ++read_pos_;
          continue;
        }
      }
      return true;
    }
    if (fill(wait) != Fill::read) return false;
  }
}

std::string StreamHost::take_key() {
  char c = input_[read_pos_++];
  if (c == '\r') after_cr_ = true;
  if (c == '\r' || c == '\n') return "\r";
  return std::string(1, c);
}

std::string StreamHost::next_key() {
  wait_key();
  return take_key();
}

std::string StreamHost::poll_key() {
  if (editor_mode_) return next_key();
  return key_waiting(false) ? take_key() : std::string();
}

void StreamHost::wait_key() {
  if (!key_waiting(true)) {
    flush();
    throw ProgramEnd{ExitStatus::input_ended};
  }
}

std::string StreamHost::read_key() {
  return next_key();
}

}  // namespace kovarn
