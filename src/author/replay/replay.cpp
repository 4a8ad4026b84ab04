// The replay host, the runs and the checks.
#include "author/replay/replay.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "author/pictures/pictures.h"
#include "author/replay/answer_pattern.h"
#include "author/replay/difference.h"
#include "author/replay/play_folder.h"
#include "console/console.h"
#include "console/host.h"
#include "console/program_end.h"
#include "drawing/drawing.h"
#include "files/line_file.h"
#include "files/whole_file.h"
#include "interpreter/game_state.h"
#include "interpreter/kovarn.h"
#include "interpreter/play_screen.h"
#include "text/text.h"

namespace kovarn::author {

namespace fs = std::filesystem;

// Plays a walkthrough's runs in-process and turns checks that do not hold into failures.
// Replay::run takes the runs through one shared play folder; play gives the game a ReplayHost that
// feeds it the run's keys, collects the transcript and notes a StepState for a step once a later
// step's key is taken. Only after the game has ended are the checks held against those states,
// each step with its own slice of the transcript. CoverageRecorder stands apart as an observer of
// the play: block_run and line_run file what they count under the room last given to room_entered,
// so that call has to come first.
void CoverageRecorder::room_entered(const std::string& room) {
  room_ = room;
  room_file_ = "rooms/" + room + ".rm";
  rooms.insert(room);
}

void CoverageRecorder::block_run(const std::string& label, bool from_room_file) {
  // The room is part of the key, so the same label in two rooms makes two entries; a block of
  // act.vor gets the empty room whichever room the player is in.
  blocks.insert({from_room_file ? room_ : std::string(), label});
}

void CoverageRecorder::line_run(bool in_room_file, std::size_t line) {
  if (line > 0) ++lines[in_room_file ? room_file_ : std::string("act.vor")][line - 1];
}

// Adds the other play's results to this one: the sets are united and the line counts summed, so 2
// runs of a line here and 3 there give 5. The current room is left alone.
void CoverageRecorder::merge(const CoverageRecorder& other) {
  rooms.insert(other.rooms.begin(), other.rooms.end());
  blocks.insert(other.blocks.begin(), other.blocks.end());
  for (const auto& [file, counts] : other.lines) {
    std::map<std::size_t, std::size_t>& mine = lines[file];
    for (const auto& [line, count] : counts) mine[line] += count;
  }
}

namespace {

// What the screen and the inventory held when a step's answer was complete.
struct StepState {
  // Stays false for a step the run never came to; the other fields then keep their defaults and
  // must not be checked.
  bool reached = false;
  // The transcript's size when the answer was complete, so where the step's slice of output ends.
  std::size_t output_end = 0;
  std::size_t enter_at = std::string::npos;  // the transcript's size when Enter was read
  std::string status_row;
  std::string inventory;
  std::vector<std::uint8_t> canvas;
};

// Copies the canvas row by row from the top left, both bounds included. check_picture compares two
// such copies by index and turns an index back into a position, so it depends on this order.
std::vector<std::uint8_t> canvas_of(const Screen& screen) {
  std::vector<std::uint8_t> canvas;
  for (int y = canvas_top; y <= canvas_bottom; ++y) {
    for (int x = canvas_left; x <= canvas_right; ++x) canvas.push_back(screen.pixel(x, y));
  }
  return canvas;
}

// Keys from the walkthrough, one byte a key as kovarn-run takes them from its standard input;
// the transcript kept. When the first key of a later step is taken, the steps before it are
// complete and their state is noted.
class ReplayHost : public Host {
 public:
  ReplayHost(const WalkRun& run, const fs::path& root, std::vector<StepState>& states)
      : run_(run), root_(root), states_(states) {}

  // The screen is given here by play before the game starts, and show ignores what it is passed.
  // The pointer is read again in finish, so the console that owns the screen must live until then.
  void watch(const Screen& screen) { screen_ = &screen; }
  void show(const Screen&) override {}
  std::string poll_key() override { return next_ < run_.keys.size() ? take() : std::string(); }
  void wait_key() override {
    // Running out of keys ends the game from inside its wait for one; play catches this and takes
    // its status as the run's. poll_key gives an empty string instead, so a game that only polls
    // goes on.
    if (next_ >= run_.keys.size()) throw ProgramEnd{ExitStatus::input_ended};
  }
  std::string read_key() override {
    wait_key();
    return take();
  }
  void beep() override {}
  void transcript(std::string_view bytes) override { transcript_.append(bytes); }

  const std::string& text() const { return transcript_; }
  std::size_t keys_taken() const { return next_; }

  // The run ended: the step it was in is complete.
  void finish() { complete_steps_before(current_ + 1); }

 private:
  // Needs a key to be left; the callers check that. key_steps runs parallel to keys and names the
  // step each key belongs to.
  std::string take() {
    const std::size_t step = run_.key_steps[next_];
    if (step > current_) {
      // Must come before the key is handed over: at this moment the screen, the inventory file and
      // the transcript still show the finished answer of the step before, untouched by the new
      // key.
      complete_steps_before(step);
      current_ = step;
    }
    const char c = run_.keys[next_++];
    // The first Enter of a step ends its typed line; keys after it answer "Press any key...".
    if (c == '\r' && states_[step].enter_at == std::string::npos) {
      states_[step].enter_at = transcript_.size();
    }
    // The game gets CR for either line ending; other keys pass through as one-byte strings.
    return c == '\r' || c == '\n' ? "\r" : std::string(1, c);
  }

  // Notes the state of the steps from completed_ up to, but not including, the given one. All of
  // them would get the same snapshot, so only steps up to current_, whose keys the game has been
  // taking, count as reached.
  void complete_steps_before(std::size_t step) {
    for (std::size_t s = completed_; s < step && s < states_.size(); ++s) {
      StepState& state = states_[s];
      state.reached = s <= current_;
      if (!state.reached) continue;
      state.output_end = transcript_.size();
      if (screen_ != nullptr) {
        state.status_row = screen_->row_text(status_row);
        state.canvas = canvas_of(*screen_);
      }
      // Read from disk now because later steps may change the file; when it cannot be read the
      // inventory counts as empty.
      state.inventory = read_whole_file(root_ / inventory_file).bytes.value_or("");
    }
    // Never moves back, so a step's state is noted once and a later call cannot overwrite it.
    completed_ = std::max(completed_, step);
  }

  const WalkRun& run_;
  fs::path root_;
  std::vector<StepState>& states_;
  const Screen* screen_ = nullptr;
  std::string transcript_;
  std::size_t next_ = 0;
  std::size_t current_ = 0;
  std::size_t completed_ = 0;
};

// Output as a failure shows it: its last rows, as the screen stood when the check failed, each
// after "|", with a run of blank rows (the screen's clears) folded into one line that counts them.
std::string shown_output(std::string_view output) {
  constexpr std::size_t shown_rows = 16;
  std::vector<std::string> rows;
  int blanks = 0;
  // Closes a run of blank rows before the next text row and at the end. A single blank stays an
  // empty row, while three in a row become "(3 blank lines)" and take up one of the shown rows.
  auto end_blank_run = [&] {
    if (blanks == 1) rows.emplace_back();
    if (blanks > 1) rows.push_back("(" + std::to_string(blanks) + " blank lines)");
    blanks = 0;
  };
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    start = end + 1;
    if (line.empty()) {
      ++blanks;
      continue;
    }
    end_blank_run();
    rows.emplace_back(line);
  }
  end_blank_run();
  if (rows.empty()) return "\n    (nothing)";
  std::string shown;
  // The cut is made after folding: with 20 rows the first 4 are replaced by a line that counts
  // them and the last 16 are shown.
  const std::size_t first = rows.size() > shown_rows ? rows.size() - shown_rows : 0;
  if (first > 0) {
    shown +=
        "\n    | ... (" + std::to_string(first) + (first == 1 ? " line" : " lines") + " before)";
  }
  for (std::size_t i = first; i < rows.size(); ++i) {
    shown += "\n    |";
    if (!rows[i].empty()) shown += " " + rows[i];
  }
  return shown;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The status line as "TITLE SCORE/MAX".
std::string status_of(const std::string& row) {
  // The last bar divides title from score, so a title may hold bars itself: "A|B | 5/10" gives
  // "A|B 5/10". A row without a bar is compared whole.
  const std::size_t bar = row.rfind('|');
  if (bar == std::string::npos) return trimmed(row);
  return trimmed(row.substr(0, bar)) + " " + trimmed(row.substr(bar + 1));
}

// What INV would list, as "A, B".
std::string listing_of(const std::string& inventory) {
  std::string listing, previous;
  for (const std::string& line : split_lines(inventory)) {
    // Lines that start with "$" are left out, and so is a line equal to the one just before it:
    // LAMP, LAMP, $X, KEY gives "LAMP, KEY". The "$" lines still count as the previous line, so
    // equal items on either side of one are both listed.
    if ((line.empty() || line.front() != '$') && line != previous) {
      if (!listing.empty()) listing += ", ";
      listing += line;
    }
    previous = line;
  }
  return listing;
}

std::string describe(const WalkStep& step) {
  if (!step.typed) return "the start of the run";
  return "\"> " + step.text + "\" (line " + std::to_string(step.line) + ")";
}

std::string status_name(int status) {
  switch (status) {
    case 0:
      return "0 (a normal end)";
    case 1:
      return "1 (a failure message)";
    case 2:
      return "2 (a usage error)";
    case 3:
      return "3 (the keys ran out while the game waited for one)";
    case 130:
      return "130 (Break)";
    default:
      return std::to_string(status);
  }
}

// Holds one replay from start to finish. It keeps references to the walkthrough and the setup,
// which must outlive it, and run moves the failures out, so it is meant to be called once.
class Replay {
 public:
  Replay(const Walkthrough& walk, const ReplaySetup& setup) : walk_(walk), setup_(setup) {}

  std::vector<WalkFailure> run() {
    for (const WalkError& error : walk_.errors) fail(error.line, error.message);
    // A walkthrough that did not parse cleanly is not played at all; its parse errors are the
    // whole result.
    if (!failures_.empty()) return std::move(failures_);
    const std::string name = setup_.game.lexically_normal().filename().string();
    // The walkthrough plays in a folder of its own that holds only what kovarn writes, kept from
    // one run to the next (a savegame of one run is there for the next); the game is read where
    // it is.
    std::string problem;
    std::unique_ptr<PlayFolder> folder =
        PlayFolder::make(setup_.game, setup_.welcome, "kovarn-walk-", problem);
    if (!folder) {
      fail(0, problem);
    } else {
      for (const WalkRun& run : walk_.runs) {
        play(run, *folder);
        if (setup_.fail_fast && !failures_.empty()) break;
      }
    }
    // play reports a wrong exit status before the checks of the steps, so the failures are not yet
    // in line order. Failures on the same line keep the order they were found in.
    std::stable_sort(failures_.begin(), failures_.end(),
                     [](const WalkFailure& a, const WalkFailure& b) { return a.line < b.line; });
    explain_game_name(name);
    // Cut only after sorting and after explain_game_name, so the one that is left is the failure
    // with the lowest line, or the common cause when there is one.
    if (setup_.fail_fast && failures_.size() > 1) failures_.resize(1);
    return std::move(failures_);
  }

 private:
  void fail(int line, std::string message, std::optional<std::string> blessed = std::nullopt) {
    failures_.push_back({line, std::move(message), std::move(blessed)});
  }

  // A walkthrough that types another game's name at the game prompt fails because kovarn finds
  // no folder of that name; its failures are put as that one cause.
  void explain_game_name(const std::string& name) {
    if (failures_.empty()) return;
    for (const WalkRun& run : walk_.runs) {
      if (run.steps.size() < 2) continue;
      const WalkStep& first = run.steps[1];
      // The game prompt's answer as kovarn takes it; a line it refuses, or an empty one, is
      // asked again and names no game.
      const std::optional<std::string> answer = text_answer(first.text);
      if (!answer || answer->empty()) continue;
      const std::string& typed = *answer;
      // QUIT in any case is a way out of the prompt and not a game's name.
      if (typed == name || upper_case(typed) == "QUIT") continue;
      // Counted before the list is cleared, because the message tells how many failures this one
      // cause stands for.
      const std::size_t others = failures_.size();
      failures_.clear();
      fail(first.line, "the walkthrough types the game's name \"" + typed +
                           "\", but the game folder is named \"" + name +
                           "\" (kovarn loads the folder named as typed): rename the folder " +
                           typed + ", or type \"> " + name + "\" at the game prompt (" +
                           std::to_string(others) +
                           (others == 1 ? " failure follows" : " failures follow") + " from it)");
      return;
    }
  }

  // Runs the game to its end first and judges it afterwards. host is declared before console and
  // both stay until the checks are done: the console uses the host, finish reads the console's
  // screen, and transcript refers to text the host owns.
  void play(const WalkRun& run, PlayFolder& folder) {
    const fs::path& root = folder.root();
    std::vector<StepState> states(run.steps.size());
    ReplayHost host(run, root, states);
    auto console = std::make_unique<Console>(host);
    host.watch(console->screen());
    // Stays 0 when run_kovarn simply returns; a ProgramEnd brings its own status.
    int status = 0;
    try {
      run_kovarn(*console, root, setup_.observer, folder.files());
    } catch (const ProgramEnd& end) {
      status = static_cast<int>(end.status);
    } catch (const std::exception& error) {
      status = static_cast<int>(ExitStatus::failure);
      fail(run.exit_line, std::string("the game failed: ") + error.what());
    }
    // No later key comes to complete the last step, so this notes its state; without it that step
    // would count as never reached.
    host.finish();
    const std::string& transcript = host.text();
    // A run that ended before the walkthrough did shows where the game stood with the first
    // step it never came to; the exit status then only names it.
    auto never_came_to = [&](std::size_t s) {
      // A typed step whose first keys were taken but whose Enter was not has no answer yet, so it
      // counts as not come to as well.
      return !states[s].reached || (run.steps[s].typed && states[s].enter_at == std::string::npos);
    };
    bool ended_early = false;
    for (std::size_t s = 0; s < run.steps.size() && !ended_early; ++s)
      ended_early = never_came_to(s);
    if (status != run.exit_status) {
      fail(run.exit_line, "the run ended with exit status " + status_name(status) + ", not " +
                              status_name(run.exit_status) +
                              (ended_early ? std::string(" (where it ended is shown above)")
                                           : "; where the game stood:" + shown_output(transcript)));
    }
    // For a typed step this becomes the position after its echoed line; the untyped start of the
    // run has no echo and is read from the beginning of the transcript.
    std::size_t start = 0;
    for (std::size_t s = 0; s < run.steps.size(); ++s) {
      const WalkStep& step = run.steps[s];
      const StepState& state = states[s];
      if (never_came_to(s)) {
        fail(step.line, "the run ended before " + describe(step) +
                            " was typed; where the game stood:" + shown_output(transcript));
        break;
      }
      if (step.typed) {
        // The game writes the line it read to the transcript after taking Enter, so the text from
        // enter_at to the next line break is the echo and the answer begins behind it. Without a
        // line break the echo is the rest of the transcript.
        const std::size_t echo = transcript.find('\n', state.enter_at);
        start = echo == std::string::npos ? state.enter_at : echo + 1;
        const std::string read = transcript.substr(state.enter_at, echo - state.enter_at);
        // A text with control bytes is not compared with its echo. The cast matters where char is
        // signed: bytes from 128 up would be negative and pass for control bytes.
        const bool plain = std::none_of(step.text.begin(), step.text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 32; });
        if (plain && read != step.text) {
          fail(step.line,
               "the game read the line typed otherwise (a key too many or too few "
               "before it?)" +
                   side_by_side(compare_texts(step.text, read), "typed", "read"));
        }
      }
      // The line break may be found only in a later step's output, which puts start past
      // output_end. With start 120 and output_end 100 the minimum makes the length 0; a plain
      // subtraction would wrap and take in everything that follows.
      const std::string_view output =
          std::string_view(transcript)
              .substr(start, state.output_end - std::min(start, state.output_end));
      check_step(step, state, output);
    }
  }

  void check_step(const WalkStep& step, const StepState& state, std::string_view output) {
    // Shared by the step's "=" checks alone and moved on by them; the other kinds look at the
    // whole answer or at the noted state.
    std::size_t cursor = 0;
    for (const WalkCheck& check : step.checks) {
      switch (check.kind) {
        case WalkCheck::Kind::contains:
          check_contains(step, check, output, cursor);
          break;
        case WalkCheck::Kind::lacks:
          if (const std::size_t found = output.find(check.text); found != std::string_view::npos) {
            // Cuts out the line around the match for the message. In "Hall\nA lamp.\n" the text
            // "lamp" is found at 7, its line starts at 5, and so the mark runs from 2 to 6 in "A
            // lamp.".
            const std::size_t begin = output.rfind('\n', found);
            const std::size_t line_at = begin == std::string_view::npos ? 0 : begin + 1;
            const std::string_view line =
                output.substr(line_at, output.find('\n', found) - line_at);
            const std::size_t from = found - line_at;
            fail(check.line, "the answer to " + describe(step) + " contains \"" + check.text +
                                 "\"" +
                                 marked_line("found", line, from,
                                             std::min(line.size(), from + check.text.size())));
          }
          break;
        case WalkCheck::Kind::matches: {
          if (!answer_matches(output, check.text)) {
            fail(check.line, "the answer to " + describe(step) + " does not match ~ " + check.text +
                                 "; it was:" + shown_output(output));
          }
          break;
        }
        case WalkCheck::Kind::status: {
          const std::string shown = status_of(state.status_row);
          if (shown != trimmed(check.text)) {
            fail(check.line, "after " + describe(step) + " the status line differs" +
                                 side_by_side(compare_texts(trimmed(check.text), shown)));
          }
          break;
        }
        case WalkCheck::Kind::inventory: {
          const std::string listed = listing_of(state.inventory);
          if (listed != trimmed(check.text)) {
            fail(check.line,
                 "after " + describe(step) + " INV would list other items" +
                     (listed.empty() ? std::string(" (it would say: Nothing)") : std::string()) +
                     side_by_side(compare_texts(trimmed(check.text), listed)));
          }
          break;
        }
        case WalkCheck::Kind::picture:
          check_picture(step, state, check);
          break;
      }
    }
  }

  // A "=" line: its text in the answer after the text of the "=" lines before it. When it is
  // not there, the part of the answer nearest to it is shown beside it and offered to --bless.
  void check_contains(const WalkStep& step, const WalkCheck& check, std::string_view output,
                      std::size_t& cursor) {
    // Searching on from the cursor makes the checks hold in order and without overlap: two equal
    // "=" lines need the text twice in the answer.
    const std::size_t found = output.find(check.text, cursor);
    if (found != std::string_view::npos) {
      cursor = found + check.text.size();
      return;
    }
    const std::string where = "the answer to " + describe(step) + " does not contain \"" +
                              check.text + "\"" +
                              (cursor > 0 ? " after the lines checked before it" : "");
    const std::optional<NearestPart> nearest = nearest_part(check.text, output.substr(cursor));
    if (!nearest) {
      fail(check.line, where + "; it was:" + shown_output(output));
      return;
    }
    fail(check.line, where + side_by_side(nearest->difference), nearest->difference.actual);
    // nearest->at counts from the cursor, not from the start of the answer: cursor 40, at 10 and a
    // text of 12 bytes give 62. Without blessing the cursor stays, and the next "=" line searches
    // from the same place.
    if (setup_.blessing) cursor += nearest->at + nearest->difference.actual.size();
  }

  // Draws the picture from the game folder on a screen of its own and compares the two canvases
  // pixel by pixel, counting the differences and keeping the index of the first.
  void check_picture(const WalkStep& step, const StepState& state, const WalkCheck& check) {
    const fs::path file = setup_.game / "gfx" / (check.text + ".gfx");
    std::unique_ptr<Screen> drawn = picture_screen(file);
    if (!drawn) {
      fail(check.line, "there is no picture " + file.string());
      return;
    }
    const std::vector<std::uint8_t> wanted = canvas_of(*drawn);
    std::size_t different = 0, first = wanted.size();
    for (std::size_t i = 0; i < wanted.size() && i < state.canvas.size(); ++i) {
      if (wanted[i] == state.canvas[i]) continue;
      if (different++ == 0) first = i;
    }
    // Sizes are compared before different is looked at, since the loop stops at the shorter
    // canvas. A state noted without a screen has an empty one.
    if (state.canvas.size() != wanted.size()) {
      fail(check.line, "after " + describe(step) +
                           " there is no canvas to compare with the picture " + check.text);
    } else if (different > 0) {
      const int width = canvas_right - canvas_left + 1;
      // Undoes the row order of canvas_of: if the canvas were 100 wide, index 250 would be column
      // 50 of row 2, both counted from the top left corner.
      const int x = canvas_left + static_cast<int>(first) % width;
      const int y = canvas_top + static_cast<int>(first) / width;
      fail(check.line, "after " + describe(step) + " the canvas does not show the picture " +
                           check.text + ": " + std::to_string(different) + " of its pixels " +
                           (different == 1 ? "differs" : "differ") + ", the first at (" +
                           std::to_string(x) + ", " + std::to_string(y) + "): colour " +
                           std::to_string(state.canvas[first]) + " on the screen, " +
                           std::to_string(wanted[first]) + " in " + check.text + ".gfx");
    }
  }

  const Walkthrough& walk_;
  const ReplaySetup& setup_;
  std::vector<WalkFailure> failures_;
};

}  // namespace

std::vector<WalkFailure> replay_walkthrough(const Walkthrough& walk, const ReplaySetup& setup) {
  return Replay(walk, setup).run();
}

}  // namespace kovarn::author
