// The replay host, the runs and the checks.
#include "author/replay.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <regex>

#include "author/pictures.h"
#include "author/play_folder.h"
#include "console/console.h"
#include "console/host.h"
#include "console/program_end.h"
#include "drawing/drawing.h"
#include "files/line_file.h"
#include "files/whole_file.h"
#include "interpreter/game_state.h"
#include "interpreter/kovarn.h"
#include "interpreter/play_screen.h"

namespace kovarn::author {

namespace fs = std::filesystem;

// Plays a walkthrough through the real interpreter and compares what the game showed with what the
// walkthrough expects. Replay::run plays the runs in turn; in each, ReplayHost hands out the keys,
// collects the transcript and fills one StepState per step at the moment the next step's first key
// is taken. Only after the run has ended does play cut the transcript into answers and check them
// against those states. The coverage recorder stands apart: it remembers the latest room and
// block, so the interpreter's reports must reach it in the order things happen.
void CoverageRecorder::room_entered(const std::string& room) {
  room_ = room;
  rooms.insert(room);
}

// A label from a room file is kept with the room entered last, so the same label in two rooms
// counts as two blocks. Other labels go with an empty room name.
void CoverageRecorder::block_run(const std::string& label, bool from_room_file) {
  block_ = {from_room_file ? room_ : std::string(), label};
  blocks.insert(block_);
}

// The item is credited to the block reported last, so block_run has to come before the statements
// of that block.
void CoverageRecorder::item_statement(const std::string& item) {
  items.insert({block_, item});
}

// Takes over what was covered but not the other recorder's current room and block, which mean
// something only within its own play.
void CoverageRecorder::merge(const CoverageRecorder& other) {
  rooms.insert(other.rooms.begin(), other.rooms.end());
  blocks.insert(other.blocks.begin(), other.blocks.end());
  items.insert(other.items.begin(), other.items.end());
}

namespace {

// What the screen and the inventory held when a step's answer was complete.
struct StepState {
  // While this is false the other fields, except enter_at, keep their defaults and must not be
  // checked.
  bool reached = false;
  std::size_t output_end = 0;
  std::size_t enter_at = std::string::npos;  // the transcript's size when Enter was read
  std::string status_row;
  std::string inventory;
  std::vector<std::uint8_t> canvas;
};

// Goes row by row with both bounds included. The replayed canvas and the drawn picture both come
// through here, so the same index is the same pixel in each.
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
  // states must hold one entry for each step of the run, since take indexes it by step number.
  ReplayHost(const WalkRun& run, const fs::path& root, std::vector<StepState>& states)
      : run_(run), root_(root), states_(states) {}

  void watch(const Screen& screen) { screen_ = &screen; }
  void show(const Screen&) override {}
  // Running out of keys does not end the run here: a game that only polls goes on without a key,
  // and wait_key is what ends it.
  std::string poll_key() override { return next_ < run_.keys.size() ? take() : std::string(); }
  void wait_key() override {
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
  // The caller makes sure a key is left. key_steps runs parallel to keys and gives the step each
  // key belongs to.
  std::string take() {
    const std::size_t step = run_.key_steps[next_];
    if (step > current_) {
      // Must come before current_ moves on, because a step counts as reached only up to current_.
      // Going from step 2 to a key of step 4 notes step 2 as reached and step 3, which had no key,
      // as not reached.
      complete_steps_before(step);
      current_ = step;
    }
    const char c = run_.keys[next_++];
    // The first Enter of a step ends its typed line; keys after it answer "Press any key...".
    if (c == '\r' && states_[step].enter_at == std::string::npos) {
      // The game writes the typed line to the transcript after it takes Enter, so this is where
      // that line begins.
      states_[step].enter_at = transcript_.size();
    }
    return c == '\r' || c == '\n' ? "\r" : std::string(1, c);
  }

  void complete_steps_before(std::size_t step) {
    // Starting from completed_ means a step's state is taken once and not overwritten by what the
    // screen shows later.
    for (std::size_t s = completed_; s < step && s < states_.size(); ++s) {
      StepState& state = states_[s];
      state.reached = s <= current_;
      if (!state.reached) continue;
      state.output_end = transcript_.size();
      if (screen_ != nullptr) {
        state.status_row = screen_->row_text(status_row);
        state.canvas = canvas_of(*screen_);
      }
      // The inventory is read from the file in the play folder as it stands now, since later steps
      // may change it. A file that cannot be read counts as empty.
      state.inventory = read_whole_file((root_ / inventory_file).string()).value_or("");
    }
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

// Shows at most 40 lines: with 41 the last is replaced by "...". After a last line without a line
// break, start lies past the end, which ends the loop and adds no dots.
std::string shown_output(std::string_view output) {
  std::string shown;
  int lines = 0;
  std::size_t start = 0;
  while (start < output.size() && lines < 40) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    shown += "\n    | " + std::string(output.substr(start, end - start));
    start = end + 1;
    ++lines;
  }
  if (start < output.size()) shown += "\n    | ...";
  if (shown.empty()) shown = "\n    (nothing)";
  return shown;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The status line as "TITLE SCORE/MAX".
std::string status_of(const std::string& row) {
  // The last bar is the one that splits, so a title may hold bars itself. "Hall | 5/10" becomes
  // "Hall 5/10", and a row without a bar is only trimmed.
  const std::size_t bar = row.rfind('|');
  if (bar == std::string::npos) return trimmed(row);
  return trimmed(row.substr(0, bar)) + " " + trimmed(row.substr(bar + 1));
}

// What INV would list, as "A, B".
std::string listing_of(const std::string& inventory) {
  std::string listing, previous;
  for (const std::string& line : split_lines(inventory)) {
    // Lines starting with '$' are skipped, as is a line equal to the one just before it. The lines
    // lamp, lamp, $x, key give "lamp, key", but lamp, $x, lamp gives "lamp, lamp", since previous
    // takes in skipped lines too.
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

class Replay {
 public:
  Replay(const Walkthrough& walk, const ReplaySetup& setup) : walk_(walk), setup_(setup) {}

  std::vector<WalkFailure> run() {
    for (const WalkError& error : walk_.errors) failures_.push_back({error.line, error.message});
    // A walkthrough with errors of its own is not played at all.
    if (!failures_.empty()) return std::move(failures_);
    // The walkthrough plays in a folder of its own that holds only what kovarn writes, kept from
    // one run to the next (a savegame of one run is there for the next); the game is read where
    // it is.
    std::string problem;
    std::unique_ptr<PlayFolder> folder =
        PlayFolder::make(setup_.game, setup_.welcome, "kovarn-walk-", problem);
    if (!folder) {
      failures_.push_back({0, problem});
    } else {
      for (const WalkRun& run : walk_.runs) play(run, *folder);
    }
    // Stable, so failures on the same line stay in the order they were found.
    std::stable_sort(failures_.begin(), failures_.end(),
                     [](const WalkFailure& a, const WalkFailure& b) { return a.line < b.line; });
    return std::move(failures_);
  }

 private:
  void fail(int line, std::string message) { failures_.push_back({line, std::move(message)}); }

  // The states, host and console are new for each run, while the play folder is shared. All checks
  // wait until the game has ended.
  void play(const WalkRun& run, PlayFolder& folder) {
    const fs::path& root = folder.root();
    std::vector<StepState> states(run.steps.size());
    ReplayHost host(run, root, states);
    auto console = std::make_unique<Console>(host);
    // The console needs the host to be built, so the host gets the screen only afterwards and
    // holds a null pointer until then.
    host.watch(console->screen());
    int status = 0;
    try {
      run_kovarn(*console, root, setup_.observer, folder.files());
    } catch (const ProgramEnd& end) {
      // A plain return leaves status at 0; every other ending arrives as an exception. Keys
      // running out is one of these, and a run may expect it as its exit status.
      status = static_cast<int>(end.status);
    } catch (const std::exception& error) {
      status = static_cast<int>(ExitStatus::failure);
      // Reported whatever exit status the run expects, so a run that expects a failure does not
      // hide an exception.
      fail(run.exit_line, std::string("the game failed: ") + error.what());
    }
    // Notes the last step, which has no following key to complete it. It reads the screen, so the
    // console must still exist.
    host.finish();
    const std::string& transcript = host.text();
    if (status != run.exit_status) {
      // The last 1200 bytes at most: 5000 bytes start at 3800, while 1000 start at 0 instead of
      // wrapping below zero.
      const std::size_t tail = transcript.size() - std::min<std::size_t>(transcript.size(), 1200);
      fail(run.exit_line, "the run ended with exit status " + status_name(status) + ", not " +
                              status_name(run.exit_status) + "; its last output:" +
                              shown_output(std::string_view(transcript).substr(tail)));
    }
    std::size_t start = 0;
    for (std::size_t s = 0; s < run.steps.size(); ++s) {
      const WalkStep& step = run.steps[s];
      const StepState& state = states[s];
      // A typed step can be reached without its Enter when the game ends in the middle of the
      // line. The later steps would fail for the same reason, so the first one is reported and the
      // rest are dropped.
      if (!state.reached || (step.typed && state.enter_at == std::string::npos)) {
        fail(step.line, "the run ended before " + describe(step) + " was typed");
        break;
      }
      if (step.typed) {
        // With "look" and a line break at enter_at, echo is enter_at + 4, the line read is "look"
        // and the answer starts at enter_at + 5. Without a line break substr takes all the rest.
        const std::size_t echo = transcript.find('\n', state.enter_at);
        start = echo == std::string::npos ? state.enter_at : echo + 1;
        const std::string read = transcript.substr(state.enter_at, echo - state.enter_at);
        // A step text with control bytes is not compared, as the line the game echoes need not
        // repeat such keys.
        const bool plain = std::none_of(step.text.begin(), step.text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 32; });
        if (plain && read != step.text) {
          fail(step.line, "the game read the line typed as \"" + read + "\", not \"" + step.text +
                              "\" (a key too many or too few before it?)");
        }
      }
      // The inner min gives an empty answer when the state was noted before start, instead of a
      // length that wraps round.
      const std::string_view output =
          std::string_view(transcript)
              .substr(start, state.output_end - std::min(start, state.output_end));
      check_step(step, state, output);
    }
  }

  // Each check is judged by itself, so one step can give several failures. Only the contains
  // checks share the cursor.
  void check_step(const WalkStep& step, const StepState& state, std::string_view output) {
    std::size_t cursor = 0;
    for (const WalkCheck& check : step.checks) {
      switch (check.kind) {
        case WalkCheck::Kind::contains: {
          const std::size_t found = output.find(check.text, cursor);
          if (found == std::string_view::npos) {
            fail(check.line, "the answer to " + describe(step) + " does not contain \"" +
                                 check.text + "\"" +
                                 (cursor > 0 ? " after the lines checked before it" : "") +
                                 "; it was:" + shown_output(output));
          } else {
            // The next contains check searches after this match, so the lines must appear in
            // order, and asking twice for "lamp" needs it twice. A failed check leaves the cursor
            // where it was.
            cursor = found + check.text.size();
          }
          break;
        }
        case WalkCheck::Kind::lacks:
          if (output.find(check.text) != std::string_view::npos) {
            fail(check.line, "the answer to " + describe(step) + " contains \"" + check.text +
                                 "\"; it was:" + shown_output(output));
          }
          break;
        case WalkCheck::Kind::matches: {
          // With multiline, ^ and $ match at each line of the answer and not only at its two ends.
          const std::regex pattern(check.text, std::regex::ECMAScript | std::regex::multiline);
          const std::string text(output);
          if (!std::regex_search(text, pattern)) {
            fail(check.line, "the answer to " + describe(step) + " does not match ~ " + check.text +
                                 "; it was:" + shown_output(output));
          }
          break;
        }
        case WalkCheck::Kind::status: {
          const std::string shown = status_of(state.status_row);
          if (shown != trimmed(check.text)) {
            fail(check.line, "after " + describe(step) + " the status line shows \"" + shown +
                                 "\", not \"" + trimmed(check.text) + "\"");
          }
          break;
        }
        case WalkCheck::Kind::inventory: {
          // Carrying nothing gives an empty listing, which matches only a blank check text;
          // "Nothing" is put in just for the message.
          const std::string listed = listing_of(state.inventory);
          if (listed != trimmed(check.text)) {
            fail(check.line, "after " + describe(step) + " INV would list \"" +
                                 (listed.empty() ? std::string("Nothing") : listed) + "\", not \"" +
                                 trimmed(check.text) + "\"");
          }
          break;
        }
        case WalkCheck::Kind::picture:
          check_picture(step, state, check);
          break;
      }
    }
  }

  // Draws the picture from the game folder on a screen of its own and compares it with the canvas
  // noted when the step was complete, so later drawing does not matter.
  void check_picture(const WalkStep& step, const StepState& state, const WalkCheck& check) {
    const fs::path file = setup_.game / "gfx" / (check.text + ".gfx");
    std::unique_ptr<Screen> drawn = picture_screen(file);
    if (!drawn) {
      fail(check.line, "there is no picture " + file.string());
      return;
    }
    const std::vector<std::uint8_t> wanted = canvas_of(*drawn);
    std::size_t different = 0;
    for (std::size_t i = 0; i < wanted.size() && i < state.canvas.size(); ++i) {
      if (wanted[i] != state.canvas[i]) ++different;
    }
    // The loop stops at the shorter canvas, so a difference in size has to be tested on its own.
    if (state.canvas.size() != wanted.size() || different > 0) {
      fail(check.line, "after " + describe(step) + " the canvas does not show the picture " +
                           check.text + ": " + std::to_string(different) + " of its pixels differ");
    }
  }

  // Held by reference, like the setup, so both must outlive the Replay; replay_walkthrough uses it
  // within a single expression.
  const Walkthrough& walk_;
  const ReplaySetup& setup_;
  std::vector<WalkFailure> failures_;
};

}  // namespace

std::vector<WalkFailure> replay_walkthrough(const Walkthrough& walk, const ReplaySetup& setup) {
  return Replay(walk, setup).run();
}

}  // namespace kovarn::author
