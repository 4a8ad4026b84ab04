// explore: a breadth-first search over the states a game can be in, played by the interpreter's
// own code in many game contexts at once, each with its files in memory, and what the search
// shows about the game as a whole: whether and how it can be won, the scores a path can reach,
// points earned twice, soft-locks, what no path reaches, endless %P passes, reachable losses.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "author/model/findings.h"
#include "author/model/game_model.h"

namespace kovarn::author {

// The search runs until no new state is left, or until it has kept `states` states; `depth`
// cuts it at that many commands from the start for those who want it.
struct ExploreOptions {
  int depth = 0;                   // commands from the start; 0 for no limit
  std::size_t states = 4'000'000;  // distinct states kept (the sample game has 2,244,144)
  // The bytes the search's tables of states may take; 0 for no limit. The default fits a small
  // machine: the sample game's whole search takes about a third of it.
  std::size_t memory = std::size_t{1024} << 20;
  unsigned threads = 0;   // 0: one for each processor
  bool progress = false;  // a progress line on stderr once the search takes a second
  // Stops the search as its budget does once it is set (by another thread).
  const std::atomic<bool>* cancel = nullptr;
  // The hash of a state's key; nullptr for the search's own. States are told apart by their
  // whole keys: a weaker hash makes the search slower, never different.
  std::uint64_t (*hash)(std::string_view key) = nullptr;
};

struct ExploreSummary {
  std::size_t states = 0;     // distinct states found
  int depth = 0;              // the deepest layer expanded
  bool complete = false;      // every state within the depth was explored
  bool exhausted = false;     // and no new state was left: every state the game can reach
  std::size_t memory = 0;     // the bytes its tables of states took
  std::size_t moves = 0;      // the moves from a state to the next it played or passed
  std::size_t key_bytes = 0;  // the bytes of every state's key
  // What stopped it when not exhausted: "depth", "states" or "memory".
  std::string bound;
  double seconds = 0;
};

struct ExploreResult {
  std::vector<Finding> findings;  // sorted
  ExploreSummary summary;
  bool searched = false;  // false when the game could not be played at all (its one finding)
  // The "no WIN" finding when it holds only within the search's depth or budget (no way to win
  // within N commands, none found before the budget ran out): true of this search, not of the
  // game. It is among the findings too.
  std::optional<Finding> no_win_within_bounds;
  // The shortest win with the highest score that a win reaches, as a walkthrough that
  // kovarn-author test passes; empty when no win was found.
  std::string walkthrough;
};

ExploreResult explore_game(const GameModel& game, const ExploreOptions& options);

// What explore's own game context prints playing these typed lines from the start: the text of
// the start, then the text of each turn. nullopt when a line is none of the moves the search
// plays in the room the game is in by then. It holds the explorer's turn to kovarn's.
std::optional<std::vector<std::string>> explore_transcripts(const GameModel& game,
                                                            const std::vector<std::string>& typed);

// What check takes from a search within a fixed budget of states, so the same game gives the same
// findings on every machine and every run: the errors and warnings only, which a path proves or
// which the search found true of every state; the notes (the wins, the losses, the doomed states)
// are explore's to tell.
constexpr std::size_t check_states = 250'000;
ExploreOptions check_budget(std::size_t states = check_states);
std::vector<Finding> faults_found(const ExploreResult& result);

// "explored 48,213 states to depth 57, complete, in 1.20 s" ("complete to depth 40", "stopped
// at the state budget", "stopped at the memory budget, its tables at 1,025 MB").
std::string describe_summary(const ExploreSummary& summary);

// The findings and the summary as one JSON object.
std::string explore_json(const ExploreResult& result);

}  // namespace kovarn::author
