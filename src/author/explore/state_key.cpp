// A state's key, written and read part by part.
#include "author/explore/state_key.h"

#include <algorithm>
#include <utility>

namespace kovarn::author::explorer {

namespace {

// Packs a search state into one byte string and reads parts of it back. Room, score and step
// counter sit at fixed offsets 0, 2 and 4, but items and timers vary in length, so a reader finds
// the timers by walking over every item first. The writer appends in the same order and leaves
// zeros for the step counter and the timer count, which finish fills in. Names are stored as
// numbers from Tables, so a key must be read with the tables it was written with.
constexpr std::size_t score_at = 2;
constexpr std::size_t steps_at = 4;
constexpr std::size_t items_at = 6;

// Low byte first, as get16 expects. Signed values pass through as their bit pattern: -1 becomes FF
// FF and is cast back on reading.
void put16(std::string& key, std::uint16_t value) {
  key += static_cast<char>(value & 0xFF);
  key += static_cast<char>(value >> 8);
}

void set16(std::string& key, std::size_t at, std::uint16_t value) {
  key[at] = static_cast<char>(value & 0xFF);
  key[at + 1] = static_cast<char>(value >> 8);
}

std::uint16_t get16(std::string_view key, std::size_t& at) {
  // Through unsigned char, because a plain char of 0x80 or more may be negative and would spoil
  // the other byte when widened.
  const auto low = static_cast<unsigned char>(key[at]);
  const auto high = static_cast<unsigned char>(key[at + 1]);
  at += 2;
  return static_cast<std::uint16_t>(low | (high << 8));
}

void put_name(std::string& key, const std::unordered_map<std::string, std::uint16_t>& ids,
              const std::string& name) {
  const auto found = ids.find(name);
  if (found != ids.end()) {
    put16(key, found->second);
    return;
  }
  // No listed name has this number, since add_id stops before it. An unlisted "lamp" takes 8
  // bytes: marker, length 4, text.
  put16(key, unknown_id);
  put16(key, static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), 0xFFFF)));
  key.append(name, 0, 0xFFFF);
}

// Passes over a name without reading it.
void skip_name(std::string_view key, std::size_t& at) {
  // The right side runs first, so `at` is already past the length when the text's length is added
  // to it.
  if (get16(key, at) == unknown_id) at += get16(key, at);
}

std::string get_name(std::string_view key, std::size_t& at, const std::vector<std::string>& names) {
  const std::uint16_t id = get16(key, at);
  if (id != unknown_id) return names[id];
  const std::uint16_t length = get16(key, at);
  std::string name(key.substr(at, length));
  at += length;
  return name;
}

}  // namespace

std::int16_t steps_kept(const Tables& tables, std::int16_t steps, bool timers_pending) {
  // With a shortest count of 5, step 94 is kept (99) and step 95 is dropped (100), unless a timer
  // is pending.
  const bool counts = timers_pending || (tables.has_timers && steps + tables.shortest_count <= 99);
  return counts ? steps : steps_dropped;
}

std::uint16_t StateKey::room() const {
  std::size_t at = 0;
  return get16(bytes_, at);
}

std::int16_t StateKey::score() const {
  std::size_t at = score_at;
  return static_cast<std::int16_t>(get16(bytes_, at));
}

std::string_view StateKey::items_part() const {
  return bytes_.substr(items_at, timers_at() - items_at);
}

std::string StateKey::items(const Tables& tables, std::string_view end) const {
  std::string items;
  std::size_t at = items_at;
  const std::uint16_t count = get16(bytes_, at);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t id = get16(bytes_, at);
    if (id != unknown_id) {
      items += tables.items[id];
    } else {
      const std::uint16_t length = get16(bytes_, at);
      items += bytes_.substr(at, length);
      at += length;
    }
    items += end;
  }
  return items;
}

std::size_t StateKey::timers_at() const {
  std::size_t at = items_at;
  const std::uint16_t count = get16(bytes_, at);
  for (std::uint16_t i = 0; i < count; ++i) skip_name(bytes_, at);
  return at;
}

std::vector<KeyTimer> StateKey::timers(const Tables& tables) const {
  std::vector<KeyTimer> timers;
  std::size_t at = timers_at();
  const std::uint16_t count = get16(bytes_, at);
  for (std::uint16_t i = 0; i < count; ++i) {
    const auto due = static_cast<std::int16_t>(get16(bytes_, at));
    timers.push_back({due, get_name(bytes_, at, tables.labels)});
  }
  return timers;
}

bool StateKey::timer_due_at(std::int16_t step) const {
  std::size_t at = timers_at();
  const std::uint16_t count = get16(bytes_, at);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (static_cast<std::int16_t>(get16(bytes_, at)) == step) return true;
    // The label has to be passed over to reach the next timer's due step.
    skip_name(bytes_, at);
  }
  return false;
}

bool StateKey::timers_pending() const {
  std::size_t at = timers_at();
  return get16(bytes_, at) > 0;
}

// Writes `steps` as given, without applying steps_kept; that is left to the caller.
std::string StateKey::with_steps(std::int16_t steps) const {
  std::string key(bytes_);
  set16(key, steps_at, static_cast<std::uint16_t>(steps));
  return key;
}

StateKeyWriter::StateKeyWriter(std::uint16_t room, std::int16_t score) {
  key_.reserve(64);
  put16(key_, room);
  put16(key_, static_cast<std::uint16_t>(score));
  put16(key_, 0);  // the step counter, known once the timers are
}

void StateKeyWriter::items_part(std::string_view part) {
  key_ += part;
  timers_at_ = key_.size();
  // Holds the place of the timer count. Either this or items must run before timer and finish,
  // which rely on timers_at_.
  put16(key_, 0);
}

void StateKeyWriter::items(const std::vector<std::string>& lines, const Tables& tables) {
  std::vector<std::pair<std::uint16_t, const std::string*>> items;
  for (const std::string& line : lines) {
    const auto found = tables.item_ids.find(line);
    items.emplace_back(found != tables.item_ids.end() ? found->second : unknown_id, &line);
  }
  // Sorted by number, then by text for the unlisted ones that share unknown_id, so the order of
  // the inventory makes no new state. Equal lines also end up side by side, as unique needs.
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const auto& a, const auto& b) { return *a.second == *b.second; }),
              items.end());
  put16(key_, static_cast<std::uint16_t>(items.size()));
  for (const auto& [id, line] : items) put_name(key_, tables.item_ids, *line);
  timers_at_ = key_.size();
  put16(key_, 0);
}

// Timers stay in the order of the calls, so the same timers added in another order give a
// different key.
void StateKeyWriter::timer(std::int16_t due, const std::string& label, const Tables& tables) {
  put16(key_, static_cast<std::uint16_t>(due));
  put_name(key_, tables.label_ids, label);
  ++timers_;
}

std::string StateKeyWriter::finish(const Tables& tables, std::int16_t steps, std::uint8_t ended) {
  set16(key_, timers_at_, timers_);
  set16(key_, steps_at, static_cast<std::uint16_t>(steps_kept(tables, steps, timers_ > 0)));
  key_ += static_cast<char>(ended);
  // Moves the key out, so a writer serves for one key only.
  return std::move(key_);
}

}  // namespace kovarn::author::explorer
