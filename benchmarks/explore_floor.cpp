// The floor explore's speed is measured against: a plain breadth-first search over a hash set of
// keys, with as many states, keys as long and as many moves a state as the search it stands
// beside, where a move costs only the making of its key (no game is played). One thread.
// Usage: explore_floor STATES KEY_BYTES MOVES_PER_STATE (MOVES_PER_STATE may have a fraction).
// Prints "STATES states in SECONDS s: N states/s".
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <unordered_set>

namespace {

// The key of state id: its number and then bytes drawn from it, key_bytes in all.
std::string key_of(std::uint64_t id, std::size_t key_bytes) {
  std::string key(key_bytes, '\0');
  std::uint64_t bits = id * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < key_bytes; ++i) {
    key[i] = static_cast<char>(i < 8 ? (id >> (8 * i)) : (bits >> (i % 8 * 8)));
  }
  return key;
}

std::uint64_t id_of(const std::string& key) {
  std::uint64_t id = 0;
  for (std::size_t i = 0; i < 8 && i < key.size(); ++i)
    id |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: explore_floor STATES KEY_BYTES MOVES_PER_STATE\n");
    return 2;
  }
  const std::uint64_t states = std::strtoull(argv[1], nullptr, 10);
  const std::size_t key_bytes = std::max<std::size_t>(8, std::strtoull(argv[2], nullptr, 10));
  const double moves = std::strtod(argv[3], nullptr);
  const auto started = std::chrono::steady_clock::now();
  std::unordered_set<std::string> seen;
  std::deque<std::string> queue;
  queue.push_back(key_of(0, key_bytes));
  seen.insert(queue.back());
  double owed = 0;
  std::uint64_t played = 0;
  while (!queue.empty() && seen.size() < states) {
    const std::uint64_t id = id_of(queue.front());
    queue.pop_front();
    owed += moves;
    for (; owed >= 1; owed -= 1) {
      const std::uint64_t next =
          (id * 6364136223846793005ull + ++played * 1442695040888963407ull) % states;
      std::string key = key_of(next, key_bytes);
      if (seen.insert(key).second) queue.push_back(std::move(key));
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu states in %.2f s: %.0f states/s\n", seen.size(), seconds,
              static_cast<double>(seen.size()) / seconds);
  return 0;
}
