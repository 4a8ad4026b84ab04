// Saves taken as one: an editor writes a file in several steps (a scratch file, a rename, a
// change of mode) and a save of several files comes as a burst of events. The burst is over once
// no event has come for the quiet time, or, for a burst that never rests, once it has lasted the
// longest time; then the game is read once.
#pragma once

#include <chrono>
#include <optional>

namespace kovarn::author {

class Debounce {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Debounce(Clock::duration quiet = std::chrono::milliseconds(100),
                    Clock::duration longest = std::chrono::seconds(1))
      : quiet_(quiet), longest_(longest) {}

  // An event came at now.
  void event(Clock::time_point now);
  // When the burst is over; none when no event waits.
  std::optional<Clock::time_point> due() const;
  // True (and the burst forgotten) when a burst is over at now.
  bool take(Clock::time_point now);

 private:
  Clock::duration quiet_;
  Clock::duration longest_;
  std::optional<Clock::time_point> first_;
  Clock::time_point last_{};
};

}  // namespace kovarn::author
