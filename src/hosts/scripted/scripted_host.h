// A host for in-process tests: keys come from a script given up front, the transcript, the
// frames shown and the caption are kept for inspection. When the keys run out, a wait ends the
// program with input_ended, as the stream front end does at the end of standard input.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace kovarn {

class ScriptedHost : public Host {
 public:
  // every_poll_takes_key: poll_key waits for the next key as the stream front end does for the
  // editor (so a key loop ends when the script does).
  explicit ScriptedHost(bool every_poll_takes_key = false)
      : every_poll_takes_key_(every_poll_takes_key) {}

  // Queues each byte of keys as one key press; "\r", "\n" and "\r\n" are each one Enter.
  void type(std::string_view keys);
  // Queues one key given as its text (an extended key is "\0" + scan code).
  void press(std::string key) { keys_.push_back(std::move(key)); }

  void show(const Screen& screen) override;
  std::string poll_key() override;
  void wait_key() override;
  std::string read_key() override;
  void beep() override { ++beeps_; }
  void transcript(std::string_view bytes) override { transcript_.append(bytes); }
  void set_caption(std::string_view caption) override { captions_.emplace_back(caption); }

  const std::string& transcript_text() const { return transcript_; }
  int beeps() const { return beeps_; }
  int frames_shown() const { return frames_; }
  std::size_t keys_left() const { return keys_.size(); }
  // Every caption set, in order.
  const std::vector<std::string>& captions() const { return captions_; }

 private:
  std::deque<std::string> keys_;
  std::string transcript_;
  std::vector<std::string> captions_;
  bool every_poll_takes_key_;
  int beeps_ = 0;
  int frames_ = 0;
};

}  // namespace kovarn
