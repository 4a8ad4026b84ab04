// explore's findings, drawn from the graph of states once the search is over: the wins and the
// scores, points earned twice, endless passes and failures, soft-locks at the move that made the
// game unwinnable, what no path reaches, and the best win as a walkthrough.
#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>

#include "author/explore/search.h"
#include "author/explore/state_key.h"
#include "interpreter/command_loop.h"
#include "interpreter/script_format.h"
#include "text/text.h"

namespace kovarn::author::explorer {

void Search::findings(ExploreResult& result) {
  const Ends found = ends();
  wins(result, found);
  path_faults(result.findings, found.losses);
  soft_locks(result);
  unreached(result);
  fold_under_why(result.findings);
}

// Where the paths end: the shortest win, the shortest of those with the highest score, the
// highest score of any state, and the first loss at each LOSE line.
Search::Ends Search::ends() const {
  Ends found;
  found.best_any = states_[0].score;
  for (std::uint32_t s = 0; s < states_.size(); ++s) {
    const StateInfo& info = states_[s];
    if (info.score > found.best_any) {
      found.best_any = info.score;
      found.best_any_state = s;
    }
    if (info.kind == Kind::lost && found.losses.count(info.end) == 0)
      found.losses.emplace(info.end, s);
    if (info.kind != Kind::won) continue;
    if (found.shortest == UINT32_MAX) found.shortest = s;
    if (found.best == UINT32_MAX || info.score > states_[found.best].score) found.best = s;
  }
  return found;
}

// Whether and how the game can be won, and its scores against the maximum.
void Search::wins(ExploreResult& result, const Ends& found) {
  std::vector<Finding>& out = result.findings;
  const bool exhausted = result.summary.exhausted;
  const std::uint32_t shortest = found.shortest, best = found.best;
  const std::int16_t best_any = found.best_any;
  const std::uint32_t best_any_state = found.best_any_state;
  auto points = [&](std::int16_t score) {
    return std::to_string(score) + " of " + std::to_string(tables_.max_score) +
           (tables_.max_score == 1 ? " point" : " points");
  };
  if (shortest != UINT32_MAX) {
    const StateInfo& win = states_[shortest];
    out.push_back(
        at(win.end, Severity::note,
           "the game can be won in " + plural(win.depth, "command") + " with " + points(win.score),
           path_to(shortest)));
    if (best != shortest) {
      out.push_back(at(states_[best].end, Severity::note,
                       "the highest score a win reaches is " + points(states_[best].score) +
                           ", in " + plural(states_[best].depth, "command"),
                       path_to(best)));
    }
    if (states_[best].score < tables_.max_score && exhausted) {
      out.push_back(at_header(
          4, Severity::warning,
          "no winning path reaches the maximum score " + std::to_string(tables_.max_score) +
              "; the most a win reaches is " + std::to_string(states_[best].score) +
              " (a maximum of " + std::to_string(states_[best].score) + " would fit)"));
    }
    result.walkthrough = walkthrough(best);
  } else if (exhausted) {
    out.push_back(at_header(2, Severity::error, "no way to WIN from the start"));
    why_no_win(out);
    out.push_back(at_header(
        4, Severity::note, "with no win, the highest score any path reaches is " + points(best_any),
        path_to(best_any_state)));
  } else if (result.summary.complete) {
    result.no_win_within_bounds =
        at_header(2, Severity::error,
                  "no way to WIN from the start within " +
                      plural(static_cast<std::size_t>(result.summary.depth), "command"));
    out.push_back(*result.no_win_within_bounds);
  } else {
    result.no_win_within_bounds =
        at_header(2, Severity::warning,
                  "no WIN within the search (" + plural(states_.size(), "state") + ", depth " +
                      std::to_string(result.summary.depth) + ")");
    out.push_back(*result.no_win_within_bounds);
  }
  if (best_any > tables_.max_score) out.push_back(past_maximum(best_any, best_any_state));
  if (shortest != UINT32_MAX && states_[best].score < tables_.max_score && exhausted) {
    scores_no_win_reaches(out);
  }
}

// What a path proves: points earned twice, endless passes, failures and losses.
void Search::path_faults(std::vector<Finding>& out,
                         const std::map<LineRef, std::uint32_t>& losses) const {
  for (const auto& [line, where] : scored_twice_) {
    out.push_back(at(line, Severity::warning,
                     "points earned twice: this SCORE line runs a second time on one path",
                     path_to(where.first, where.second)));
  }
  for (const auto& [line, where] : passes_) {
    out.push_back(at(line, Severity::error,
                     "an endless pass between rooms by %P never waits for a command again",
                     path_to(where.first, where.second)));
  }
  // The start itself: the header's starting room entered, and what its entry did.
  if (start_.ended == Transition::End::failed) {
    out.push_back(at_header(2, Severity::error,
                            "play ends with a failure (" + start_.message + ") at the start"));
  } else if (start_.ended == Transition::End::endless) {
    out.push_back(at(start_.pass, Severity::error,
                     "an endless pass between rooms by %P at the start: the game never waits "
                     "for a command"));
  }
  for (const auto& [line, failure] : failures_) {
    out.push_back(at(line, Severity::error, "play ends with a failure (" + failure.message + ")",
                     path_to(failure.parent, failure.move)));
  }
  for (const auto& [line, state] : losses) {
    out.push_back(at(line, Severity::note, "the game can be lost", path_to(state)));
  }
}

// States from which no win can be reached, found backwards from the wins and from every state
// the search left unexplored (which might still lead to one).
bool Search::is_goto(LineRef ref) const {
  const SourceFile* source = tables_.files[ref_file(ref)].source;
  return source != nullptr && ref_line(ref) < source->lines.size() &&
         statement_of(source->lines[ref_line(ref)].text) == Statement::go_to;
}

// Each state's parents (the states with a move into it), as ranges: parents_begin[s] on.
Search::Parents Search::parents() const {
  const std::size_t n = states_.size();
  Parents found;
  found.begin.assign(n + 1, 0);
  for (std::size_t s = 0; s < n; ++s) {
    if (states_[s].kind != Kind::expanded) continue;
    for (std::uint32_t c = child_begin_[s]; c < child_begin_[s + 1]; ++c)
      ++found.begin[children_[c] + 1];
  }
  for (std::size_t s = 0; s < n; ++s) found.begin[s + 1] += found.begin[s];
  found.states.resize(found.begin[n]);
  std::vector<std::uint32_t> fill(found.begin.begin(), found.begin.end() - 1);
  for (std::size_t s = 0; s < n; ++s) {
    if (states_[s].kind != Kind::expanded) continue;
    for (std::uint32_t c = child_begin_[s]; c < child_begin_[s + 1]; ++c) {
      found.states[fill[children_[c]]++] = static_cast<std::uint32_t>(s);
    }
  }
  return found;
}

// The states from which a goal state can be reached, found backwards from the goals.
template <typename IsGoal>
std::vector<char> Search::reach_back(const Parents& parents, IsGoal is_goal) const {
  const std::size_t n = states_.size();
  std::vector<char> reached(n, 0);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t s = 0; s < n; ++s) {
    if (is_goal(states_[s])) {
      reached[s] = 1;
      queue.push_back(s);
    }
  }
  while (!queue.empty()) {
    const std::uint32_t s = queue.front();
    queue.pop_front();
    for (std::uint32_t p = parents.begin[s]; p < parents.begin[s + 1]; ++p) {
      if (!reached[parents.states[p]]) {
        reached[parents.states[p]] = 1;
        queue.push_back(parents.states[p]);
      }
    }
  }
  return reached;
}

void Search::soft_locks(ExploreResult& result) {
  const std::size_t n = states_.size();
  const Parents all_parents = parents();
  const auto reach_back = [&](auto is_goal) { return this->reach_back(all_parents, is_goal); };
  const auto unknown = [](const StateInfo& info) {
    return info.kind == Kind::open || info.open_child;
  };
  const std::vector<char> can_win =
      reach_back([&](const StateInfo& info) { return info.kind == Kind::won || unknown(info); });
  const std::vector<char> can_end = reach_back([&](const StateInfo& info) {
    return info.kind == Kind::won || info.kind == Kind::lost || info.kind == Kind::failed ||
           unknown(info);
  });
  // One finding for each line that leads into such states, with the shortest way in.
  struct Entry {
    std::uint32_t state = 0;
    std::size_t count = 0;
  };
  std::map<std::pair<bool, LineRef>, Entry> entries;
  for (std::uint32_t s = 0; s < n; ++s) {
    const StateInfo& info = states_[s];
    if (info.kind != Kind::expanded || can_win[s]) continue;
    // Only the way in counts: the move from a state that could still be won.
    if (s != 0 && !can_win[info.parent]) continue;
    const bool stuck = !can_end[s];
    LineRef cause = info.cause;
    // A doomed state entered by a move that changed nothing but the room and the clock, by one
    // whose change came from a global timer's block, or from a state where letting a step pass
    // dooms the game as well: the time ran out, not the move. Those are one finding.
    if (!stuck && (runs_out(cause) || (s != 0 && waiting_dooms(info.parent, can_win)))) {
      cause = too_late;
    }
    if (cause == no_line)
      cause =
          line_ref(info.room + 1,
                   tables_.rooms[info.room]->marker != none ? tables_.rooms[info.room]->marker : 0);
    Entry& entry = entries[{stuck, cause}];
    if (entry.count++ == 0) entry.state = s;
  }
  for (const auto& [what, entry] : entries) {
    const bool stuck = what.first;
    if (what.second == too_late) {
      result.findings.push_back(deadline(entry.state, entry.count, can_win));
      continue;
    }
    std::string message = stuck ? "soft-lock (stuck): from here on the game can never end, won "
                                  "or lost; this line made it so"
                                : "soft-lock (doomed): from here on the game can only be lost; "
                                  "this line made it so";
    message += like_it(entry.count) + ", on the way";
    result.findings.push_back(
        at(what.second, stuck ? Severity::warning : Severity::note, message, path_to(entry.state)));
  }
}

// " (and 3 other states like it)" for 4 states, "" for one.
std::string Search::like_it(std::size_t count) {
  return count > 1 ? " (and " + plural(count - 1, "other state") + " like it)" : "";
}

// The one finding for the states entered too late to win: the timer whose block ends the game
// first, the fewest commands after which it is too late, and the most after which a win is still
// possible.
Finding Search::deadline(std::uint32_t first, std::size_t count,
                         const std::vector<char>& can_win) const {
  std::size_t latest = 0;
  for (std::uint32_t s = 0; s < states_.size(); ++s) {
    if (can_win[s] && states_[s].kind == Kind::expanded)
      latest = std::max<std::size_t>(latest, states_[s].depth);
  }
  LineRef timer = no_line;
  for (const StateInfo& info : states_) {
    if (info.kind != Kind::lost || tables_.timer_lines.count(info.end) == 0) continue;
    timer = timer_label_line(info.end);
    break;
  }
  std::string message =
      "soft-lock (doomed): too late to win after " + plural(states_[first].depth, "command");
  if (timer != no_line) {
    const SourceFile& source = *tables_.files[ref_file(timer)].source;
    message += ": the timer " + source.lines[ref_line(timer)].text.substr(1) + " at " +
               source.shown + ":" + std::to_string(source.lines[ref_line(timer)].number) +
               " ends the game first";
  } else {
    message += ": from here on the timers can only end the game in a loss";
  }
  message += " (the latest a win is still possible: after " + plural(latest, "command") + ")" +
             like_it(count) + ", on the way";
  Finding finding = timer != no_line ? at(timer, Severity::note, message, path_to(first))
                                     : at_header(2, Severity::note, message);
  if (timer == no_line) finding = with_path(std::move(finding), path_to(first));
  return finding;
}

// Why no path wins: for each WIN line, the link nearest to it that no path reaches, at its line.
void Search::why_no_win(std::vector<Finding>& out) const {
  bool any = false;
  for (const LineFact& line : tables_.facts.lines) {
    if (line.statement != Statement::win || !line.found()) continue;
    out.push_back(not_reached(line, "the WIN at " + shown_line(line.place), 0));
    any = true;
  }
  if (!any) {
    out.push_back(at_header(2, Severity::error,
                            "why no path wins: no block that kovarn can find holds a WIN"));
  }
}

// Where no path wins, what no path reaches (rooms, blocks, timers, pictures) follows from why:
// those findings fold into the first "why no path wins", named and counted there.
void Search::fold_under_why(std::vector<Finding>& out) {
  const auto why = std::find_if(out.begin(), out.end(), [](const Finding& finding) {
    return finding.message.starts_with("why no path wins: ");
  });
  if (why == out.end()) return;
  std::vector<std::string> folded;
  std::vector<Finding> kept;
  for (Finding& finding : out) {
    const bool knock_on =
        finding.severity == Severity::warning && finding.commands.empty() &&
        (finding.message.starts_with("no path ") || finding.message.starts_with("the timer "));
    if (knock_on) {
      folded.push_back(finding.file + (finding.line > 0 ? ":" + std::to_string(finding.line) : "") +
                       " (" + finding.message + ")");
    } else {
      kept.push_back(std::move(finding));
    }
  }
  out = std::move(kept);
  if (folded.empty()) return;
  Finding& first = *std::find_if(out.begin(), out.end(), [](const Finding& finding) {
    return finding.message.starts_with("why no path wins: ");
  });
  first.message += "; because of it " + plural(folded.size(), "line") +
                   " no path reaches: " + folded.front() + (folded.size() > 1 ? ", ..." : "");
}

// "rooms/gate.rm:12".
std::string Search::shown_line(const Place& place) const {
  return place.file->shown + ":" + std::to_string(place.file->lines[place.index].number);
}

// Why no path runs the line, which `needed` (the WIN, or a link on the way to it) needs: its
// room never entered (then the ways into it, each in turn), a guard of its block that never lets
// it through, or a timer block whose timer nothing sets.
Finding Search::not_reached(const LineFact& line, const std::string& needed, int links) const {
  const LineRef ref = line_of(tables_, line.place);
  if (line.room != nullptr && !coverage_.entered(room_number(*line.room)) && links < 4) {
    for (const WayFact& way : tables_.facts.ways) {
      if (way.to != line.room->name || coverage_.ran(line_of(tables_, way.line->place))) continue;
      return not_reached(*way.line,
                         needed + " needs the room " + line.room->name + ", entered only by " +
                             way.taken_by + " at " + shown_line(way.line->place) + ", which",
                         links + 1);
    }
    return at(ref, Severity::error,
              "why no path wins: " + needed + " needs the room " + line.room->name +
                  ", and no GOTO or %P that any path runs leads into it");
  }
  // The last guard of its block that ran: its condition never let the line run.
  const LineFact* guard = nullptr;
  for (const LineFact& other : tables_.facts.lines) {
    if (other.block != line.block || line.block == nullptr) continue;
    if (other.place.file != line.place.file || other.place.index >= line.place.index) continue;
    if (other.statement == Statement::check_item && coverage_.ran(line_of(tables_, other.place)))
      guard = &other;
  }
  if (guard != nullptr) {
    const std::string& item = guard->argument;
    const std::string waits = needed + " waits on the CHKITEM for " + item + " at " +
                              shown_line(guard->place) + ", which lets it through on no path";
    const auto given = tables_.facts.given.find(item);
    if (given == tables_.facts.given.end()) {
      return at(line_of(tables_, guard->place), Severity::error,
                "why no path wins: " + waits + ": no line gives " + item);
    }
    for (const Place& place : given->second) {
      if (coverage_.ran(line_of(tables_, place))) {
        return at(line_of(tables_, guard->place), Severity::error,
                  "why no path wins: " + waits + " (" + item + " is given at " + shown_line(place) +
                      ", taken again or given too late)");
      }
    }
    const Place& giver = given->second.front();
    for (const LineFact& fact : tables_.facts.lines) {
      if (fact.place.file == giver.file && fact.place.index == giver.index && links < 4) {
        return not_reached(
            fact, waits + "; " + item + " is given only at " + shown_line(giver) + ", which",
            links + 1);
      }
    }
    return at(
        line_of(tables_, giver), Severity::error,
        "why no path wins: " + waits + "; " + item + " is given only here, which no path runs");
  }
  return at(ref, Severity::error,
            "why no path wins: " + needed + " is on no path: its block never runs");
}

std::size_t Search::room_number(const Room& room) const {
  for (std::size_t r = 0; r < tables_.rooms.size(); ++r) {
    if (tables_.rooms[r] == &room) return r;
  }
  return tables_.rooms.size();
}

// A score past the header's maximum, at the SCORE line of the first move past it (the one to
// mend, more often than the maximum), or at the maximum where the start itself passes it.
Finding Search::past_maximum(std::int16_t best, std::uint32_t best_state) const {
  const std::string header =
      tables_.model->header->shown + ":" +
      std::to_string(tables_.model->header->lines[tables_.model->header_lines[4]].number);
  if (past_max_.state == UINT32_MAX) {
    return at_header(4, Severity::error,
                     "a path reaches a score of " + std::to_string(best) +
                         ", more than the maximum " + std::to_string(tables_.max_score),
                     path_to(best_state));
  }
  std::string message = "this SCORE line takes the score to " +
                        std::to_string(states_[past_max_.state].score) + ", past the maximum " +
                        std::to_string(tables_.max_score) + " of " + header;
  if (scored_twice_.count(past_max_.line) != 0) message += " (it runs a second time on one path)";
  if (best > states_[past_max_.state].score) message += "; a path reaches " + std::to_string(best);
  return at(past_max_.line, Severity::error, message + ", on the way", path_to(past_max_.state));
}

// Where no win reaches the maximum: each SCORE line of positive points that no path runs, since
// the maximum counts on it (one after its block's WIN, or behind a guard that never holds).
void Search::scores_no_win_reaches(std::vector<Finding>& out) const {
  std::unordered_map<const SourceFile*, std::size_t> file_of;
  for (std::size_t f = 0; f < tables_.files.size(); ++f)
    file_of.emplace(tables_.files[f].source, f);
  for (const auto& [line, bit] : tables_.score_lines) {
    if (coverage_.scores.count(line) != 0) continue;
    const SourceFile& source = *tables_.files[ref_file(line)].source;
    const std::string& text = source.lines[ref_line(line)].text;
    if (number_from_text(argument_text(text, form_of(Statement::score))) <= 0) continue;
    out.push_back(at(line, Severity::note,
                     "no path runs this SCORE line, so no win reaches the maximum score " +
                         std::to_string(tables_.max_score)));
  }
}

// Whether the state's first move, the command no block answers (which only lets a step pass),
// leads to a state from which no win is left because the clock ran out.
bool Search::waiting_dooms(std::uint32_t state, const std::vector<char>& can_win) const {
  if (states_[state].kind != Kind::expanded || child_begin_[state] == child_begin_[state + 1])
    return false;
  return states_[state].waiting_runs_clock && !can_win[children_[child_begin_[state]]];
}

// Whether a move whose first change was this line only let the clock run: it changed nothing,
// moved the player, or ran a global timer's block.
bool Search::runs_out(LineRef cause) const {
  return cause == no_line || is_goto(cause) || tables_.timer_lines.count(cause) != 0;
}

// The label line of the act.vor timer block that holds the line.
LineRef Search::timer_label_line(LineRef line) const {
  const SourceFile& source = *tables_.files[ref_file(line)].source;
  for (std::size_t i = ref_line(line) + 1; i-- > 0;) {
    if (source.lines[i].text.starts_with('&')) return line_ref(ref_file(line), i);
  }
  return no_line;
}

// Rooms, blocks, timers and pictures that no path of the search reaches.
void Search::unreached(ExploreResult& result) {
  const bool complete = result.summary.exhausted;
  const Severity severity = complete ? Severity::warning : Severity::note;
  const std::string within = complete ? "" : " within the search";
  auto blocks_of = [&](std::size_t file, const SourceFile& source,
                       const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
      if (!block.findable || !block.first) continue;
      const std::string& label = source.lines[block.label].text;
      const LineRef ref = line_ref(file, block.label);
      if (label.empty()) continue;
      if (label.front() == '@') {
        if (file != 0 || !line_typed_for(label.substr(1))) continue;
        // A command of act.vor that every room entered answers with a block of its own.
        bool answered = false;
        for (std::size_t r = 0; r < tables_.rooms.size() && !answered; ++r) {
          answered = coverage_.entered(r) && tables_.rooms[r]->action != none &&
                     tables_.files[r + 1].blocks.count(label) == 0;
        }
        if (!answered) {
          result.findings.push_back(at(ref, severity,
                                       "no path" + within +
                                           " runs this block: no room entered leaves the "
                                           "command to act.vor"));
        }
      } else if (label.front() == '&' && coverage_.blocks.count(ref) == 0) {
        result.findings.push_back(at(
            ref, severity, "the timer " + label.substr(1) + " never fires on any path" + within));
      }
    }
  };
  if (tables_.model->actions)
    blocks_of(0, tables_.model->actions->source, tables_.model->actions->blocks);
  for (std::size_t r = 0; r < tables_.rooms.size(); ++r) {
    const Room& room = *tables_.rooms[r];
    if (!room.recognized) continue;
    if (!coverage_.entered(r)) {
      result.findings.push_back(at(line_ref(r + 1, room.marker), severity,
                                   "no path" + within + " enters the room " + room.name));
      continue;
    }
    blocks_of(r + 1, room.source, room.blocks);
  }
  for (const auto& [name, source] : tables_.model->pictures) {
    if (tables_.named_pictures.count(name) == 0 || coverage_.pictures.count(name) != 0) continue;
    Finding finding;
    finding.file = tables_.model->shown_path("gfx/" + name + ".gfx");
    finding.severity = severity;
    finding.message = "no path" + within + " shows the picture " + name;
    result.findings.push_back(std::move(finding));
  }
}

// The walk to the state as a walkthrough that kovarn-author test replays: each command, a key
// for every "Press any key...", the status line after each room change, and the end.
std::string Search::walkthrough(std::uint32_t won) {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t s = won; s != UINT32_MAX; s = states_[s].parent) {
    chain.push_back(s);
    if (s == 0) break;
  }
  std::reverse(chain.begin(), chain.end());
  std::string text =
      "# The shortest win with the highest score that kovarn-author explore found: " +
      plural(states_[won].depth, "command") + ", " + std::to_string(states_[won].score) + " of " +
      std::to_string(tables_.max_score) + (tables_.max_score == 1 ? " point" : " points") + ".\n\n";
  text += "> " + tables_.game_name + "\n";
  text += "= Game recognized, loading...\n";
  Worker worker(tables_);
  Transition transition;
  std::int16_t steps = 0;
  std::string key = worker.start(steps, transition);
  const auto status = [&](std::uint16_t room, std::int16_t score) {
    return "status " + tables_.room_titles[room] + " " + std::to_string(score) + "/" +
           number_digits(tables_.max_score) + "\n";
  };
  for (int p = 0; p < transition.presses; ++p) text += "+\n";
  text += status(StateKey(key).room(), states_[0].score);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const StateInfo& info = states_[chain[i]];
    const std::uint16_t from = StateKey(key).room();
    text += "> " + tables_.moves[from][info.move].typed + "\n";
    Transition next;
    const std::int16_t before = steps;
    key = worker.step(key, before, info.move, steps, next);
    for (int p = 0; p < next.presses; ++p) text += "+\n";
    if (next.ended == Transition::End::won) break;
    if (StateKey(key).room() != from) text += status(StateKey(key).room(), info.score);
  }
  text += "= You have won the game\n";
  text += "= Try again? (Y/N)\n> n\nexit 0\n";
  return text;
}

}  // namespace kovarn::author::explorer
