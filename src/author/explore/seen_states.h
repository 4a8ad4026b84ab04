// The states a search has kept, by number: each one's key, one after another, and a table that
// finds a state by its key. Two states are the same only when their keys are equal; the hash
// only finds where to look.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kovarn::author::explorer {

// The search's own hash of a key.
std::uint64_t hash_key(std::string_view key);

// Every state's key, one after another, by the state's number.
class StateKeys {
 public:
  std::string_view at(std::uint32_t id) const {
    return {bytes_.data() + starts_[id], static_cast<std::size_t>(starts_[id + 1] - starts_[id])};
  }
  void add(std::string_view key) {
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    starts_.push_back(bytes_.size());
  }
  std::size_t bytes() const { return bytes_.size(); }
  std::size_t memory() const {
    return bytes_.capacity() + starts_.capacity() * sizeof(std::uint64_t);
  }

 private:
  std::vector<char> bytes_;
  std::vector<std::uint64_t> starts_{0};
};

// The states seen so far: an open-addressing table of their numbers by the hash of their key, 12
// bytes a slot. A state is the one found only when its key is equal too, so states whose hashes
// collide stay apart. Lookups may run in parallel while nothing is added.
class SeenStates {
 public:
  explicit SeenStates(const StateKeys& keys) : keys_(keys) {}
  std::uint32_t find(std::uint64_t hash, std::string_view key) const {
    if (slots_.empty()) return UINT32_MAX;
    const std::uint64_t stored = hash | 1;  // 0 marks an empty slot
    for (std::size_t i = slot_of(stored);; i = (i + 1) & mask_) {
      if (slots_[i].hash == stored && keys_.at(slots_[i].id) == key) return slots_[i].id;
      if (slots_[i].hash == 0) return UINT32_MAX;
    }
  }
  void add(std::uint64_t hash, std::uint32_t id) {
    if ((count_ + 1) * 10 > slots_.size() * 7) grow();
    put(hash | 1, id);
    ++count_;
  }
  std::size_t memory() const { return slots_.capacity() * sizeof(Slot); }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t id = 0;
  } __attribute__((packed));
  // The hash spread over the table again, so hashes that differ only in their high bits (a weak
  // hash) still fall apart.
  std::size_t slot_of(std::uint64_t stored) const {
    return static_cast<std::size_t>((stored * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void put(std::uint64_t stored, std::uint32_t id) {
    std::size_t i = slot_of(stored);
    while (slots_[i].hash != 0) i = (i + 1) & mask_;
    slots_[i].hash = stored;
    slots_[i].id = id;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    shift_ = 64 - std::countr_zero(slots_.size());
    for (const Slot& slot : old) {
      if (slot.hash != 0) put(slot.hash, slot.id);
    }
  }
  const StateKeys& keys_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t count_ = 0;
};

}  // namespace kovarn::author::explorer
