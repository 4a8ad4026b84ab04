// A host for in-process tests: scripted keys, recorded transcript and frames.
#include "hosts/scripted/scripted_host.h"

#include "console/program_end.h"

namespace kovarn {

// Plays queued keys to the program: type and press fill the queue, poll_key takes from its front,
// and a wait on an empty queue throws ProgramEnd.
void ScriptedHost::type(std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char c = keys[i];
    if (c == '\n' || c == '\r') {
      // Steps over the LF of a pair, so "a\r\nb" queues three keys.
      if (c == '\r' && i + 1 < keys.size() && keys[i + 1] == '\n') ++i;
      keys_.emplace_back("\r");
    } else {
      keys_.emplace_back(1, c);
    }
  }
}

void ScriptedHost::show(const Screen&) {
  ++frames_;
}

std::string ScriptedHost::poll_key() {
  if (keys_.empty()) {
    if (every_poll_takes_key_) throw ProgramEnd{ExitStatus::input_ended};
    return {};
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ScriptedHost::wait_key() {
  if (keys_.empty()) throw ProgramEnd{ExitStatus::input_ended};
}

std::string ScriptedHost::read_key() {
  wait_key();
  // Finds a key, since wait_key throws on an empty queue.
  return poll_key();
}

}  // namespace kovarn
