// A state of the search as its key: everything that decides what happens next, as bytes, so
// that two states are the same exactly when their keys are equal. In order: the room, the score
// and the step counter (two bytes each; the step counter as steps_dropped once no timer can fall
// due any more), the items held (a count, then each item by its number in the tables, or
// unknown_id, its length and its text), the timers that can still fall due (a count, then each
// one's due step and label, named the same way), and how the move into the state ended (one
// byte). Only this file knows where each part stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "author/explore/tables.h"

namespace kovarn::author::explorer {

// The step counter of a state where no timer can fall due any more: states that differ only in
// their steps are then the same.
constexpr std::int16_t steps_dropped = INT16_MIN;

// The step counter a key keeps at `steps`: the counter itself while a timer is pending or one
// could still be set and fall due (a due step has two digits), else steps_dropped.
std::int16_t steps_kept(const Tables& tables, std::int16_t steps, bool timers_pending);

struct KeyTimer {
  std::int16_t due = 0;
  std::string label;
};

// Reads a key's parts.
class StateKey {
 public:
  explicit StateKey(std::string_view bytes) : bytes_(bytes) {}
  std::uint16_t room() const;
  std::int16_t score() const;
  // The items' part, count included, as a writer takes it back.
  std::string_view items_part() const;
  // The items held, in the key's order, each followed by `end`.
  std::string items(const Tables& tables, std::string_view end) const;
  std::vector<KeyTimer> timers(const Tables& tables) const;
  bool timer_due_at(std::int16_t step) const;
  bool timers_pending() const;
  // The same key with another step counter.
  std::string with_steps(std::int16_t steps) const;

 private:
  std::size_t timers_at() const;
  std::string_view bytes_;
};

// Writes a key part by part, in its order: the room and score, the items, the timers, then
// finish.
class StateKeyWriter {
 public:
  StateKeyWriter(std::uint16_t room, std::int16_t score);
  void items_part(std::string_view part);
  // The items of the inventory's lines, each once, in a fixed order.
  void items(const std::vector<std::string>& lines, const Tables& tables);
  void timer(std::int16_t due, const std::string& label, const Tables& tables);
  // The key, with the step counter kept as steps_kept says and how the move ended.
  std::string finish(const Tables& tables, std::int16_t steps, std::uint8_t ended);

 private:
  std::string key_;
  std::size_t timers_at_ = 0;
  std::uint16_t timers_ = 0;
};

}  // namespace kovarn::author::explorer
