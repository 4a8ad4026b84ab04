// The game as the live server's pages get it, read anew on each save: the pack of the last good
// reading, which the pages play, and what the latest reading found. A reading that check finds
// errors in, or that cannot be packed, keeps the last good pack and carries the findings, so the
// pages go on playing the game as it was and show what stands in the way. Pages wait for the
// next reading with wait_after(), which blocks on a condition variable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kovarn::author {

// One reading of the game, as the pages are told it.
struct GameReading {
  std::uint64_t version = 0;  // counts the readings that changed what the pages see
  std::uint64_t pack = 0;     // which good pack the pages play: counts the packs that differed
  bool broken = false;        // the latest reading is not played; findings say why
  std::vector<std::string> findings;  // "FILE:LINE: error: ..." of the latest reading
};

// The pack and its number, taken together.
struct GamePackHeld {
  std::uint64_t number = 0;
  std::shared_ptr<const std::string> bytes;
};

class LiveGame {
 public:
  explicit LiveGame(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Reads the game anew; true when what the pages see changed (the pack, or the findings).
  bool read();

  GameReading reading() const;
  GamePackHeld pack() const;
  std::string title() const;

  enum class Wait { changed, timed_out, stopped };
  // Blocks until there is a reading after version seen, the time is up, or stop() was called.
  Wait wait_after(std::uint64_t seen, std::chrono::milliseconds longest) const;
  // Ends every wait, now and later.
  void stop();

 private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  GameReading reading_;
  GamePackHeld pack_;
  std::string title_;
  bool stopped_ = false;
};

// What the pages are told of a reading, as JSON: {"version": N, "pack": N, "broken": B,
// "findings": ["...", ...]}.
std::string reading_json(const GameReading& reading);

}  // namespace kovarn::author
