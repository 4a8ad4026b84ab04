// explore's search: breadth first over layers of states from the start, each layer played in
// pieces by the workers in parallel and merged in the states' order (so the result is the same
// however many play), until no new state is left, the state budget is spent or the depth is
// reached; then the findings drawn from the graph of states (findings.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "author/explore/explore.h"
#include "author/explore/seen_states.h"
#include "author/explore/tables.h"
#include "author/explore/worker.h"

namespace kovarn::author::explorer {

enum class Kind : std::uint8_t { open, expanded, won, lost, failed, endless };

// What a state is when a move ends its path, or open (to be expanded) when it does not.
Kind kind_after(Transition::End ended);

struct StateInfo {
  std::uint32_t parent = UINT32_MAX;
  std::uint16_t move = 0;
  std::uint16_t room = 0;
  std::uint16_t depth = 0;
  std::int16_t score = 0;
  std::int16_t steps = 0;  // the step counter the state is played on from
  Kind kind = Kind::open;
  bool open_child : 1 = false;  // a move from it led to a state the budget left out
  // Letting a step pass from it (the command no block answers) only let the clock run: no room
  // timer's block changed anything on the way.
  bool waiting_runs_clock : 1 = true;
  LineRef cause = no_line;  // of the move into it
  LineRef end = no_line;
};

struct Child {
  std::uint64_t hash = 0;
  std::uint32_t known = UINT32_MAX;  // the state it is, when found in an earlier layer
  std::string key;
  std::int16_t steps = 0;
  std::uint16_t move = 0;
  Transition transition;
};

// "2,244,144"; "1 state", "3 states".
std::string with_thousands(std::size_t n);
std::string plural(std::size_t n, const std::string& word);

// "> west; take matches"; "at the start" for none.
std::string join_path(const std::vector<std::string>& commands);

// One search over a game's states.
class Search {
 public:
  Search(const Tables& tables, const ExploreOptions& options)
      : tables_(tables), options_(options), seen_(keys_) {}

  ExploreResult run();

 private:
  std::uint64_t hash_(std::string_view key) const {
    return options_.hash != nullptr ? options_.hash(key) : hash_key(key);
  }
  using Clock = std::chrono::steady_clock;

  void expand_layer(std::size_t begin, std::size_t end);
  void expand_piece(std::size_t begin, std::size_t end);
  void add_child(std::uint32_t parent, Child& child);
  std::size_t memory() const;
  std::span<const std::uint32_t> scored_into(std::uint32_t state) const;
  std::vector<std::uint32_t> scored_twice_on(std::uint32_t parent, const Child& child);
  std::vector<std::string> path_to(std::uint32_t state) const;
  std::vector<std::string> path_to(std::uint32_t parent, std::uint16_t move) const;
  struct Ends {
    std::uint32_t shortest = UINT32_MAX, best = UINT32_MAX;  // wins
    std::int16_t best_any = 0;
    std::uint32_t best_any_state = 0;
    std::map<LineRef, std::uint32_t> losses;  // by LOSE line
  };
  void findings(ExploreResult& result);
  Ends ends() const;
  void wins(ExploreResult& result, const Ends& found);
  void path_faults(std::vector<Finding>& out, const std::map<LineRef, std::uint32_t>& losses) const;
  struct Parents {
    std::vector<std::uint32_t> begin, states;
  };
  Parents parents() const;
  template <typename IsGoal>
  std::vector<char> reach_back(const Parents& parents, IsGoal is_goal) const;
  void soft_locks(ExploreResult& result);
  bool is_goto(LineRef ref) const;
  static constexpr LineRef too_late = ~LineRef{0};
  void unreached(ExploreResult& result);
  std::string walkthrough(std::uint32_t won);
  Finding at(LineRef ref, Severity severity, std::string message) const;
  Finding at_header(int n, Severity severity, std::string message) const;
  // The same with the commands that lead there, at the end of the message.
  Finding at(LineRef ref, Severity severity, std::string message,
             std::vector<std::string> commands) const;
  Finding at_header(int n, Severity severity, std::string message,
                    std::vector<std::string> commands) const;
  static Finding with_path(Finding finding, std::vector<std::string> commands);
  static std::string like_it(std::size_t count);
  Finding deadline(std::uint32_t first, std::size_t count, const std::vector<char>& can_win) const;
  LineRef timer_label_line(LineRef line) const;
  bool waiting_dooms(std::uint32_t state, const std::vector<char>& can_win) const;
  bool runs_out(LineRef cause) const;
  Finding past_maximum(std::int16_t best, std::uint32_t best_state) const;
  void scores_no_win_reaches(std::vector<Finding>& out) const;
  void why_no_win(std::vector<Finding>& out) const;
  static void fold_under_why(std::vector<Finding>& out);
  std::string shown_line(const Place& place) const;
  Finding not_reached(const LineFact& line, const std::string& needed, int links) const;
  std::size_t room_number(const Room& room) const;
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

  const Tables& tables_;
  const ExploreOptions& options_;
  Clock::time_point started_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<StateInfo> states_;
  StateKeys keys_;
  SeenStates seen_;
  std::vector<std::uint32_t> child_begin_, children_;
  // The SCORE lines each state keeps for its path, by its number: scored_begin_[s] on in scored_.
  std::vector<std::uint32_t> scored_begin_, scored_;
  std::map<LineRef, std::pair<std::uint32_t, std::uint16_t>> scored_twice_;
  std::map<LineRef, std::pair<std::uint32_t, std::uint16_t>> passes_;
  struct Failure {
    std::uint32_t parent = 0;
    std::uint16_t move = 0;
    std::string message;
  };
  std::map<LineRef, Failure> failures_;
  // The SCORE line of the first move past the maximum score, and the state it led to.
  struct PastMax {
    LineRef line = no_line;
    std::uint32_t state = UINT32_MAX;
  } past_max_;
  bool budget_hit_ = false, memory_hit_ = false;
  Coverage coverage_;
  Transition start_;
};

}  // namespace kovarn::author::explorer
