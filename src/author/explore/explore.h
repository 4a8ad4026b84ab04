// explore: a breadth-first search over the states a game can be in, played by the interpreter's
// own code in many game contexts at once, each with its files in memory, and what the search
// shows about the game as a whole: whether and how it can be won, the scores a path can reach,
// points earned twice, soft-locks, what no path reaches, endless %P passes, reachable losses.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "author/model/findings.h"
#include "author/model/game_model.h"

namespace kovarn::author {

struct ExploreOptions {
  int depth = 40;                  // commands from the start (the sample game is won in 29)
  std::size_t states = 4'000'000;  // distinct states kept
  double seconds = 0;              // a time budget; 0 for none
  unsigned threads = 0;            // 0: one for each processor
  bool progress = false;           // a progress line on stderr once the search takes a second
  // Stops the search as the time budget does once it is set (by another thread).
  const std::atomic<bool>* cancel = nullptr;
};

struct ExploreSummary {
  std::size_t states = 0;  // distinct states found
  int depth = 0;           // the deepest layer expanded
  bool complete = false;   // every state within the depth was explored
  bool exhausted = false;  // and no new state was left: every state the game can reach
  // What stopped it when not exhausted: "depth", "states" or "time".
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

// What check takes from a search within a small budget (about a second): the errors and warnings
// only, which a path proves or which the search found true of every state; the notes (the wins,
// the losses, the doomed states) are explore's to tell.
ExploreOptions check_budget();
std::vector<Finding> faults_found(const ExploreResult& result);

// "explored 48,213 states to depth 57, complete, in 1.20 s" ("complete to depth 40", "stopped
// at the state budget", "stopped at the time budget").
std::string describe_summary(const ExploreSummary& summary);

// The findings and the summary as one JSON object.
std::string explore_json(const ExploreResult& result);

}  // namespace kovarn::author
