// explore's search: the layers expanded in parallel and merged in order.
#include "author/explore/search.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unordered_set>

#include "author/explore/state_key.h"

namespace kovarn::author::explorer {

std::uint64_t hash_key(std::string_view key) {
  // FNV-1a, then a final mix.
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// What a state is when a move ends its path, or open (to be expanded) when it does not.
Kind kind_after(Transition::End ended) {
  switch (ended) {
    case Transition::End::won:
      return Kind::won;
    case Transition::End::lost:
      return Kind::lost;
    case Transition::End::failed:
      return Kind::failed;
    case Transition::End::endless:
      return Kind::endless;
    case Transition::End::none:
      break;
  }
  return Kind::open;
}

std::string with_thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string plural(std::size_t n, const std::string& word) {
  return with_thousands(n) + " " + word + (n == 1 ? "" : "s");
}

// The SCORE lines a state keeps for its path: those run on the move into it (the start's for the
// start) that have not been found run twice yet.
std::span<const std::uint32_t> Search::scored_into(std::uint32_t state) const {
  const std::uint32_t begin = scored_begin_[state];
  const std::uint32_t end = state + 1 < scored_begin_.size()
                                ? scored_begin_[state + 1]
                                : static_cast<std::uint32_t>(scored_.size());
  return {scored_.data() + begin, end - begin};
}

// Points earned twice: notes each SCORE line the move runs that already ran on the path into
// its state (or earlier in the move), and returns the others, which the state into which the
// move leads keeps for its own path.
std::vector<std::uint32_t> Search::scored_twice_on(std::uint32_t parent, const Child& child) {
  std::vector<std::uint32_t> kept;
  if (child.transition.scores.empty()) return kept;
  std::unordered_set<std::uint32_t> on_path;
  for (std::uint32_t s = parent;; s = states_[s].parent) {
    for (const std::uint32_t line : scored_into(s)) on_path.insert(line);
    if (s == 0) break;
  }
  for (const LineRef line : child.transition.scores) {
    const auto found = tables_.score_lines.find(line);
    if (found == tables_.score_lines.end() || scored_twice_.count(line) != 0) continue;
    const auto number = static_cast<std::uint32_t>(found->second);
    if (!on_path.insert(number).second) {
      scored_twice_.emplace(line, std::make_pair(parent, child.move));
    } else {
      kept.push_back(number);
    }
  }
  return kept;
}

void Search::add_child(std::uint32_t parent, Child& child) {
  const Transition& t = child.transition;
  const std::uint64_t h = child.hash;
  std::vector<std::uint32_t> scored = scored_twice_on(parent, child);
  if (child.move == unanswered_move) states_[parent].waiting_runs_clock = runs_out(t.cause);
  if (t.ended == Transition::End::endless && passes_.count(t.pass) == 0) {
    passes_.emplace(t.pass, std::make_pair(parent, child.move));
  }
  if (t.ended == Transition::End::failed && failures_.count(t.cause) == 0) {
    failures_.emplace(t.cause, Failure{parent, child.move, t.message});
  }
  if (child.known != UINT32_MAX) {
    children_.push_back(child.known);
    return;
  }
  const std::uint32_t found = seen_.find(h, child.key);
  if (found != UINT32_MAX) {
    children_.push_back(found);
    return;
  }
  const bool over_memory = options_.memory > 0 && memory() > options_.memory;
  if (states_.size() >= options_.states || over_memory) {
    budget_hit_ = true;
    memory_hit_ = memory_hit_ || over_memory;
    states_[parent].open_child = true;
    return;
  }
  const auto id = static_cast<std::uint32_t>(states_.size());
  seen_.add(h, id);
  StateInfo info;
  info.parent = parent;
  info.move = child.move;
  info.room = StateKey(child.key).room();
  info.depth = static_cast<std::uint16_t>(states_[parent].depth + 1);
  info.score = StateKey(child.key).score();
  if (info.score > tables_.max_score && past_max_.state == UINT32_MAX && !t.scores.empty()) {
    past_max_ = {t.scores.back(), static_cast<std::uint32_t>(states_.size())};
  }
  info.steps = child.steps;
  info.cause = t.cause;
  info.end = t.end;
  info.kind = kind_after(t.ended);
  states_.push_back(info);
  scored_begin_.push_back(static_cast<std::uint32_t>(scored_.size()));
  scored_.insert(scored_.end(), scored.begin(), scored.end());
  children_.push_back(id);
  keys_.add(child.key);
}

void Search::expand_layer(std::size_t layer_begin, std::size_t layer_end) {
  // A piece of the layer at a time, so the moves waiting to be merged stay few however wide the
  // layer and however many moves its rooms have; the pieces are merged in order, so the states
  // are numbered the same way. Once the budget is spent no more is played.
  constexpr std::size_t piece_states = 32768, piece_moves = 65536;
  std::size_t begin = layer_begin;
  while (begin < layer_end && !budget_hit_) {
    if (options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed)) {
      budget_hit_ = true;
      break;
    }
    std::size_t end = begin, moves = 0;
    while (end < layer_end && end - begin < piece_states && moves < piece_moves) {
      if (states_[end].kind == Kind::open) moves += tables_.moves[states_[end].room].size();
      ++end;
    }
    expand_piece(begin, end);
    begin = end;
  }
}

// What the search's own tables hold, in bytes.
std::size_t Search::memory() const {
  return states_.capacity() * sizeof(StateInfo) + keys_.memory() + seen_.memory() +
         (children_.capacity() + child_begin_.capacity() + scored_.capacity() +
          scored_begin_.capacity()) *
             sizeof(std::uint32_t);
}

void Search::expand_piece(std::size_t begin, std::size_t end) {
  std::vector<std::vector<Child>> results(end - begin);
  std::vector<char> done(end - begin, 0);
  std::atomic<std::size_t> next{begin};
  auto work = [&](Worker& worker) {
    for (;;) {
      const std::size_t from = next.fetch_add(16);
      if (from >= end) return;
      for (std::size_t s = from; s < std::min(end, from + 16); ++s) {
        if (states_[s].kind != Kind::open) continue;  // a path's end is not played on
        const std::string_view key = keys_.at(static_cast<std::uint32_t>(s));
        const std::int16_t steps_now = states_[s].steps;
        const std::uint16_t room = states_[s].room;
        std::vector<Child>& out = results[s - begin];
        const std::vector<Move>& moves = tables_.moves[room];
        const bool due = worker.look_matters(key, steps_now);
        for (std::size_t m = 0; m < moves.size(); ++m) {
          if (m == look_move && !due) continue;
          Child child;
          child.move = static_cast<std::uint16_t>(m);
          if (m == unanswered_move && !due) {
            child.key = worker.pass_step(key, steps_now, child.steps);
          } else {
            child.key = worker.step(key, steps_now, m, child.steps, child.transition);
          }
          child.hash = hash_(child.key);
          // States found before are looked up here, in parallel: the table does not change
          // while a piece is expanded.
          const std::uint32_t found = seen_.find(child.hash, child.key);
          if (found != UINT32_MAX) {
            child.known = found;
            child.key.clear();
            child.key.shrink_to_fit();
          }
          out.push_back(std::move(child));
        }
        done[s - begin] = 1;
      }
    }
  };
  // No more threads than the piece has runs of 16 states for: a narrow layer is played by few.
  const std::size_t useful = std::min(workers_.size(), (end - begin + 15) / 16);
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < useful; ++w) threads.emplace_back(work, std::ref(*workers_[w]));
  work(*workers_[0]);
  for (std::thread& thread : threads) thread.join();

  // Merged in the order of the states, so the result is the same whatever the threads did.
  for (std::size_t s = begin; s < end; ++s) {
    child_begin_[s] = static_cast<std::uint32_t>(children_.size());
    if (!done[s - begin]) {
      child_begin_[s + 1] = static_cast<std::uint32_t>(children_.size());
      continue;
    }
    states_[s].kind = Kind::expanded;
    for (Child& child : results[s - begin]) add_child(static_cast<std::uint32_t>(s), child);
    child_begin_.resize(states_.size() + 1, static_cast<std::uint32_t>(children_.size()));
    child_begin_[s + 1] = static_cast<std::uint32_t>(children_.size());
  }
}

ExploreResult Search::run() {
  started_ = Clock::now();
  unsigned threads = options_.threads != 0 ? options_.threads : std::thread::hardware_concurrency();
  threads = std::max(1u, threads);
  for (unsigned t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>(tables_));

  std::int16_t steps = 0;
  std::string key = workers_[0]->start(steps, start_);
  StateInfo first;
  first.room = StateKey(key).room();
  first.cause = start_.cause;
  first.end = start_.end;
  first.kind = kind_after(start_.ended);
  first.score = StateKey(key).score();
  states_.push_back(first);
  scored_begin_.push_back(0);
  for (const LineRef line : start_.scores) {
    const auto found = tables_.score_lines.find(line);
    if (found != tables_.score_lines.end())
      scored_.push_back(static_cast<std::uint32_t>(found->second));
  }
  states_.back().steps = steps;
  keys_.add(key);
  seen_.add(hash_(key), 0);
  child_begin_.assign(2, 0);

  ExploreResult result;
  std::size_t begin = 0;
  int depth = 0;
  bool progress_shown = false;
  while (begin < states_.size()) {
    const std::size_t end = states_.size();
    if (options_.depth > 0 && depth >= options_.depth) break;
    // Terminal states are not expanded; they end their paths.
    bool any = false;
    for (std::size_t s = begin; s < end; ++s) any = any || states_[s].kind == Kind::open;
    if (!any) {
      begin = end;
      break;
    }
    expand_layer(begin, end);
    ++depth;
    if (options_.progress && elapsed() > 1.0) {
      std::fprintf(stderr, "\rexplore: %s states, depth %d ",
                   with_thousands(states_.size()).c_str(), depth);
      progress_shown = true;
    }
    begin = end;
    if (budget_hit_) break;
  }
  if (progress_shown) std::fprintf(stderr, "\r%*s\r", 60, "");
  ExploreSummary& summary = result.summary;
  summary.states = states_.size();
  summary.depth = depth;
  bool left = false;
  for (const StateInfo& info : states_) left = left || info.kind == Kind::open || info.open_child;
  summary.exhausted = !left;
  summary.complete = !budget_hit_;
  summary.memory = memory();
  summary.moves = children_.size();
  summary.key_bytes = keys_.bytes();
  if (!summary.exhausted) summary.bound = memory_hit_ ? "memory" : budget_hit_ ? "states" : "depth";
  summary.seconds = elapsed();
  for (const auto& worker : workers_) coverage_.merge(worker->coverage);
  result.searched = true;
  findings(result);
  sort_findings(result.findings);
  return result;
}

std::vector<std::string> Search::path_to(std::uint32_t state) const {
  std::vector<std::string> commands;
  while (state != 0 && state != UINT32_MAX) {
    const StateInfo& info = states_[state];
    commands.push_back(tables_.moves[states_[info.parent].room][info.move].typed);
    state = info.parent;
  }
  std::reverse(commands.begin(), commands.end());
  return commands;
}

std::string join_path(const std::vector<std::string>& commands) {
  if (commands.empty()) return "at the start";
  std::string text = ">";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    text += (i == 0 ? " " : "; ") + commands[i];
  }
  return text;
}

std::vector<std::string> Search::path_to(std::uint32_t parent, std::uint16_t move) const {
  std::vector<std::string> commands = path_to(parent);
  commands.push_back(tables_.moves[states_[parent].room][move].typed);
  return commands;
}

// The finding with the commands that lead to it: the message ends with them as a walkthrough
// line, or says that it holds at the start.
Finding Search::with_path(Finding finding, std::vector<std::string> commands) {
  finding.message += commands.empty() ? " at the start" : ": " + join_path(commands);
  finding.commands = std::move(commands);
  return finding;
}

Finding Search::at(LineRef ref, Severity severity, std::string message,
                   std::vector<std::string> commands) const {
  return with_path(at(ref, severity, std::move(message)), std::move(commands));
}

Finding Search::at_header(int n, Severity severity, std::string message,
                          std::vector<std::string> commands) const {
  return with_path(at_header(n, severity, std::move(message)), std::move(commands));
}

Finding Search::at(LineRef ref, Severity severity, std::string message) const {
  Finding finding;
  finding.severity = severity;
  finding.message = std::move(message);
  if (ref == no_line) {
    finding.file = tables_.model->header ? tables_.model->header->shown : tables_.model->shown;
    return finding;
  }
  const SourceFile* source = tables_.files[ref_file(ref)].source;
  if (source == nullptr) return finding;
  finding.file = source->shown;
  if (ref_line(ref) < source->lines.size()) finding.line = source->lines[ref_line(ref)].number;
  return finding;
}

Finding Search::at_header(int n, Severity severity, std::string message) const {
  Finding finding;
  finding.severity = severity;
  finding.message = std::move(message);
  const SourceFile& header = *tables_.model->header;
  finding.file = header.shown;
  finding.line = header.lines[tables_.model->header_lines[n]].number;
  return finding;
}

}  // namespace kovarn::author::explorer
