// The end of a burst of file events.
#include "author/serve/debounce.h"

#include <algorithm>

namespace kovarn::author {

void Debounce::event(Clock::time_point now) {
  if (!first_) first_ = now;
  last_ = now;
}

std::optional<Debounce::Clock::time_point> Debounce::due() const {
  if (!first_) return std::nullopt;
  // With 100 ms of quiet and 1 s at longest, events at 0 and 950 ms give min(1050, 1000): the
  // burst ends at 1000 ms. first_ stays fixed during a burst for this.
  return std::min(last_ + quiet_, *first_ + longest_);
}

bool Debounce::take(Clock::time_point now) {
  const std::optional<Clock::time_point> at = due();
  if (!at || now < *at) return false;
  first_.reset();
  return true;
}

}  // namespace kovarn::author
