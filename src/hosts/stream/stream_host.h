// The stream front end behind kovarn-run: keys are the bytes of standard input, the transcript
// goes to standard output, and the final screen can be written as a text dump or a PNG. Used
// for play in a terminal or a pipe and for transcript tests of whole runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/host.h"

namespace kovarn {

class StreamHost : public Host {
 public:
  // editor_mode: every poll_key takes the next key, waiting for it, so the editor's key loop
  // advances one key per pass and ends when the input does.
  explicit StreamHost(bool editor_mode = false) : StreamHost(0, 1, editor_mode) {}
  // Keys from in_fd, transcript to out_fd; neither descriptor is closed.
  StreamHost(int in_fd, int out_fd, bool editor_mode);
  ~StreamHost() override;
  StreamHost(const StreamHost&) = delete;
  StreamHost& operator=(const StreamHost&) = delete;

  // Nothing to show: the transcript carries the text, the dumps carry the screen.
  void show(const Screen&) override {}
  // One byte as one key ("\r" for CR, LF or CR LF); "" when no byte can be read now. In editor
  // mode it waits for the next key.
  std::string poll_key() override;
  // Returns once a key can be read, without taking it.
  void wait_key() override;
  std::string read_key() override;
  // The console writes BEL to the transcript; there is no other sound.
  void beep() override {}
  void transcript(std::string_view bytes) override;

  // Writes out everything the transcript holds so far.
  void flush();

 private:
  enum class Fill { read, none_yet, ended };
  // Reads more input into the buffer; waits for it when wait is set.
  Fill fill(bool wait);
  // True once a key waits in the buffer; false when none waits now (or, waiting, at the end).
  bool key_waiting(bool wait);
  std::string take_key();
  // Waits for the next key and takes it; ProgramEnd{input_ended} at the end of the input.
  std::string next_key();

  int in_fd_;
  int out_fd_;
  bool editor_mode_;
  std::string input_;
  std::size_t read_pos_ = 0;
  bool ended_ = false;
  bool output_gone_ = false;  // the transcript's reader has gone
  bool after_cr_ = false;     // a LF right after a CR belongs to the same Enter
  std::string output_;
};

}  // namespace kovarn
