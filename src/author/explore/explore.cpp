// explore's entry points: the search over a game, the explorer's own transcript of a path, check's
// budget and what check takes, and the summary and findings as text and JSON.
#include "author/explore/explore.h"

#include <algorithm>
#include <cstdio>

#include "author/explore/search.h"
#include "author/explore/state_key.h"
#include "author/explore/tables.h"
#include "author/explore/worker.h"

namespace kovarn::author {

using explorer::make_tables;
using explorer::Move;
using explorer::plural;
using explorer::Search;
using explorer::StateKey;
using explorer::Tables;
using explorer::Transition;
using explorer::with_thousands;
using explorer::Worker;

// Runs the search over a game, replays typed lines through the same worker code, and turns results
// into text, JSON or the shorter list that check reports. Both the search and the replay first
// build tables from the model and give up when that fails. A failed build here gives one finding
// and leaves searched false and the state count 0, which faults_found and describe_summary then
// read as a game that can't be played. The other functions only read a finished result.
ExploreResult explore_game(const GameModel& game, const ExploreOptions& options) {
  std::string problem;
  std::optional<Tables> tables = make_tables(game, problem);
  if (!tables) {
    ExploreResult result;
    Finding finding;
    finding.file = game.header ? game.header->shown : game.shown_path("int.vor");
    finding.message = "cannot explore: " + problem;
    result.findings.push_back(std::move(finding));
    return result;
  }
  return Search(*tables, options).run();
}

// Plays one path on a single worker, passing each turn's state key to the next. On success the
// result holds one text more than typed, since the start prints too.
std::optional<std::vector<std::string>> explore_transcripts(const GameModel& game,
                                                            const std::vector<std::string>& typed) {
  std::string problem;
  const std::optional<Tables> tables = make_tables(game, problem);
  if (!tables) return std::nullopt;
  Worker worker(*tables);
  Transition transition;
  std::int16_t steps = 0;
  std::string key = worker.start(steps, transition);
  std::vector<std::string> printed{worker.printed()};
  for (const std::string& line : typed) {
    // The moves on offer depend on the room, so they are looked up again from the current key each
    // turn.
    const std::vector<Move>& moves = tables->moves[StateKey(key).room()];
    const auto move =
        std::find_if(moves.begin(), moves.end(), [&](const Move& m) { return m.typed == line; });
    // Only the exact text of a move counts, and one unknown line discards what was printed so far.
    if (move == moves.end()) return std::nullopt;
    // step takes the old step count by value and writes the new one to steps, so the old one is
    // kept apart.
    const std::int16_t before = steps;
    // A move is named to the worker by its position in the room's list, the same numbering a
    // stored state's move uses.
    key =
        worker.step(key, before, static_cast<std::size_t>(move - moves.begin()), steps, transition);
    printed.push_back(worker.printed());
  }
  return printed;
}

// Only the state count changes; depth, memory and threads keep their defaults, so the default
// memory limit still applies.
ExploreOptions check_budget(std::size_t states) {
  ExploreOptions options;
  options.states = states;
  return options;
}

std::vector<Finding> faults_found(const ExploreResult& result) {
  std::vector<Finding> faults;
  if (!result.searched) return faults;  // check names what keeps the game from starting
  // A short search that found no win says nothing of the game: a win may lie past its depth or
  // its budget, which depend on the machine's speed. Only a search that saw every state says
  // there is none.
  const std::optional<Finding>& bounded = result.no_win_within_bounds;
  for (const Finding& finding : result.findings) {
    if (finding.severity == Severity::note) continue;
    // The bounded finding is also in result.findings as a copy, so it is recognized by line and
    // message. After an exhausted search bounded is empty, and the error that there is no way to
    // win is kept.
    if (bounded && finding.line == bounded->line && finding.message == bounded->message) continue;
    faults.push_back(finding);
  }
  return faults;
}

std::string describe_summary(const ExploreSummary& summary) {
  if (summary.states == 0) return "not explored: the game cannot be played";
  std::string text = "explored " + plural(summary.states, "state") + " to depth " +
                     std::to_string(summary.depth) + ", ";
  // exhausted is tested before complete because it says more: complete alone covers only the
  // states within the depth.
  if (summary.exhausted) {
    text += "complete";
  } else if (summary.complete) {
    text += "complete to depth " + std::to_string(summary.depth);
  } else if (summary.bound == "states") {
    text += "stopped at the state budget";
  } else if (summary.bound == "memory") {
    // Shifting by 20 turns bytes into whole MB, rounded down: 1,074,790,400 bytes show as 1,025
    // MB.
    text += "stopped at the memory budget, its tables at " + with_thousands(summary.memory >> 20) +
            " MB";
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", summary.seconds);
  return text + ", in " + seconds + " s";
}

namespace {

// Returns the text with its quotes already around it, so callers add none.
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte >= 127) {
      // Game text is code page 437 bytes: each byte outside ASCII as its code point.
      char escaped[8];
      // Six characters and the closing zero fit in the eight bytes. The unsigned byte matters: a
      // negative char would be widened and print more than four digits.
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  // Reached only by a value outside the enumeration.
  return "note";
}

}  // namespace

std::string explore_json(const ExploreResult& result) {
  const ExploreSummary& summary = result.summary;
  std::string out = "{\"findings\": [";
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const Finding& finding = result.findings[i];
    // The separator goes before each entry, so no comma follows the last one, and no findings
    // still gives a valid empty array.
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"file\": " + json_string(finding.file) +
           ", \"line\": " + std::to_string(finding.line) + ", \"severity\": \"" +
           severity_name(finding.severity) + "\", \"message\": " + json_string(finding.message);
    // The commands key is left out, not written as an empty array, when a finding has no path, so
    // readers have to allow for its absence.
    if (!finding.commands.empty()) {
      out += ", \"commands\": [";
      for (std::size_t c = 0; c < finding.commands.size(); ++c)
        out += (c == 0 ? "" : ", ") + json_string(finding.commands[c]);
      out += "]";
    }
    out += "}";
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", summary.seconds);
  // bound is null for an exhausted search and otherwise a string. The numbers are written bare,
  // while seconds uses the text formatted above with three decimals.
  out += "\n], \"summary\": {\"states\": " + std::to_string(summary.states) +
         ", \"depth\": " + std::to_string(summary.depth) +
         ", \"complete\": " + (summary.complete ? "true" : "false") +
         ", \"exhausted\": " + (summary.exhausted ? "true" : "false") +
         ", \"bound\": " + (summary.exhausted ? std::string("null") : json_string(summary.bound)) +
         ", \"seconds\": " + seconds + ", \"moves\": " + std::to_string(summary.moves) +
         ", \"key_bytes\": " + std::to_string(summary.key_bytes) +
         ", \"memory\": " + std::to_string(summary.memory) + "}}\n";
  return out;
}

}  // namespace kovarn::author
