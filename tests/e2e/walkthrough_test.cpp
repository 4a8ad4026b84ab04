// Replays the walkthroughs in tests/walkthroughs/ through kovarn-run: command scripts with the
// key lines that the output of each command must (or must not) contain. Each runs in a fresh
// folder holding a copy of games/ (the welcome picture and the game folders), as a player's
// kovarn folder would. The format is described in docs/authoring.md, "Testing your game".
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

// A line of text that the output of a step must contain (present) or must not contain.
struct Check {
  int line = 0;
  bool present = true;
  std::string text;
};

// One typed line and the checks on its output; the first step of a run stands for the start of
// the program, before anything is typed.
struct Step {
  int line = 0;
  bool typed = false;
  std::string text;
  std::vector<Check> checks;
};

// One start of kovarn-run: its keys, its steps and the exit status it must end with.
struct Run {
  std::string input;
  std::vector<Step> steps{Step{}};
  int exit_status = 0;
  int exit_line = 0;
};

struct Walkthrough {
  std::string name;
  std::vector<Run> runs;
  std::vector<std::string> errors;  // lines of the script that could not be read
};

std::string_view rest_after(std::string_view line, std::size_t prefix) {
  line.remove_prefix(std::min(prefix, line.size()));
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

bool whole_number(std::string_view text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; }))
    return false;
  value = std::stoi(std::string(text));
  return true;
}

Walkthrough parse_walkthrough(std::string_view content, std::string name) {
  Walkthrough walk{std::move(name), {}, {}};
  bool run_open = false;
  auto current_run = [&]() -> Run& {
    if (!run_open) {
      walk.runs.emplace_back();
      run_open = true;
    }
    return walk.runs.back();
  };
  auto error = [&](int number, const std::string& what) {
    walk.errors.push_back(walk.name + ":" + std::to_string(number) + ": " + what);
  };
  std::istringstream lines{std::string(content)};
  std::string raw;
  for (int number = 1; std::getline(lines, raw); ++number) {
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const char kind = line.front();
    if (kind == '>') {
      Run& run = current_run();
      std::string typed(rest_after(line, 1));
      run.input += typed + "\r";
      run.steps.push_back(Step{number, true, typed, {}});
    } else if (kind == '+' && line.size() == 1) {
      current_run().input += " ";
    } else if (kind == '*') {
      int times = 0;
      Run& run = current_run();
      if (!whole_number(rest_after(line, 1), times) || !run.steps.back().typed) {
        error(number, "\"* n\" needs a number and a \">\" line before it");
        continue;
      }
      const std::string typed = run.steps.back().text;
      for (int i = 0; i < times; ++i) {
        run.input += typed + "\r";
        run.steps.push_back(Step{number, true, typed, {}});
      }
    } else if ((kind == '=' || kind == '!') && line.size() > 1) {
      current_run().steps.back().checks.push_back(
          Check{number, kind == '=', std::string(rest_after(line, 1))});
    } else if (line.rfind("exit ", 0) == 0) {
      Run& run = current_run();
      if (!whole_number(line.substr(5), run.exit_status)) error(number, "exit needs a number");
      run.exit_line = number;
      run_open = false;
    } else {
      error(number, "not a walkthrough line: " + std::string(line));
    }
  }
  if (run_open) error(0, "the last run has no \"exit n\" line");
  return walk;
}

// Where the typed line shows in the transcript: right after a prompt (all of which end in
// "> " or ") "), followed by the LF of its Enter. Returns the position of its first character.
std::size_t find_echo(const std::string& transcript, const std::string& typed, std::size_t from) {
  const std::string line = typed + "\n";
  for (std::size_t at = transcript.find(line, from); at != std::string::npos;
       at = transcript.find(line, at + 1)) {
    if (at >= 2 && transcript[at - 1] == ' ' &&
        (transcript[at - 2] == '>' || transcript[at - 2] == ')'))
      return at;
  }
  return std::string::npos;
}

std::string describe(const Walkthrough& walk, const Step& step) {
  if (!step.typed) return walk.name + ": the start of the run";
  return walk.name + ":" + std::to_string(step.line) + ": \"> " + step.text + "\"";
}

// Checks one step's output; a present check is looked for after the one before it.
void check_output(const Walkthrough& walk, const Step& step, std::string_view output) {
  std::size_t cursor = 0;
  for (const Check& check : step.checks) {
    std::size_t found = output.find(check.text, check.present ? cursor : 0);
    if (check.present && found == std::string_view::npos) {
      ADD_FAILURE() << walk.name << ":" << check.line << ": the output of " << describe(walk, step)
                    << " does not contain \"" << check.text << "\""
                    << (cursor > 0 ? " after the lines checked before it" : "") << ":\n"
                    << output;
    } else if (!check.present && found != std::string_view::npos) {
      ADD_FAILURE() << walk.name << ":" << check.line << ": the output of " << describe(walk, step)
                    << " contains \"" << check.text << "\":\n"
                    << output;
    } else if (check.present) {
      cursor = found + check.text.size();
    }
  }
}

// Splits the transcript at the typed lines and checks every step's output.
void check_transcript(const Walkthrough& walk, const Run& run, const std::string& transcript) {
  std::vector<std::size_t> starts{0}, ends{0};
  std::size_t from = 0;
  for (const Step& step : run.steps) {
    if (!step.typed) continue;
    std::size_t at = find_echo(transcript, step.text, from);
    if (at == std::string::npos) {
      ADD_FAILURE() << describe(walk, step)
                    << ": the typed line does not show in the transcript (did the program end or "
                       "wait for a key before it?); the transcript from there:\n"
                    << transcript.substr(from);
      return;
    }
    starts.push_back(at);
    from = at + step.text.size() + 1;
    ends.push_back(from);
  }
  starts.push_back(transcript.size());
  for (std::size_t i = 0; i < run.steps.size(); ++i) {
    std::string_view output(transcript);
    output = output.substr(ends[i], starts[i + 1] - ends[i]);
    check_output(walk, run.steps[i], output);
  }
}

// Plays every run of the walkthrough, one after the other, in a fresh copy of games/.
void replay(const Walkthrough& walk) {
  for (const std::string& error : walk.errors) ADD_FAILURE() << error;
  if (!walk.errors.empty()) return;
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(source_dir() / "games")) {
    if (entry.path().filename() == "CMakeLists.txt") continue;
    fs::copy(entry.path(), dir / entry.path().filename().string(), fs::copy_options::recursive);
  }
  for (const Run& run : walk.runs) {
    RunResult result = run_kovarn(dir.path(), run.input);
    EXPECT_EQ(result.status, run.exit_status)
        << walk.name << ":" << run.exit_line << ": exit status; errors: " << result.errors
        << "\nthe transcript ends:\n"
        << result.transcript.substr(result.transcript.size() -
                                    std::min<std::size_t>(result.transcript.size(), 2000));
    check_transcript(walk, run, result.transcript);
  }
}

std::vector<fs::path> walkthrough_files() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(source_dir() / "tests" / "walkthroughs")) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Test names from the file names: lighthouse_win.txt runs as
// Games/Walkthroughs.Replay/lighthouse_win.
std::string walkthrough_name(const ::testing::TestParamInfo<fs::path>& param) {
  std::string name = param.param.stem().string();
  for (char& c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

class Walkthroughs : public ::testing::TestWithParam<fs::path> {};

TEST_P(Walkthroughs, Replay) {
  const fs::path& file = GetParam();
  replay(parse_walkthrough(read_file(file), file.filename().string()));
}

INSTANTIATE_TEST_SUITE_P(Games, Walkthroughs, ::testing::ValuesIn(walkthrough_files()),
                         walkthrough_name);

// The replay must be able to fail: a wrong key line, a line that must not appear, a typed line
// the program never reads and a wrong exit status are each reported with the script's line.
void replay_text(const char* text) {
  replay(parse_walkthrough(text, "inline.txt"));
}

TEST(WalkthroughReplay, ReportsEachKindOfMismatchWithItsLine) {
  EXPECT_NONFATAL_FAILURE(replay_text("> lighthouse\n= Game recognized\n= No such line\n"
                                      "+\n+\n+\n> quit\nexit 0\n"),
                          "inline.txt:3: the output of inline.txt:1: \"> lighthouse\" does not "
                          "contain \"No such line\"");
  EXPECT_NONFATAL_FAILURE(
      replay_text("> lighthouse\n+\n+\n+\n> inv\n! You are carrying\n> quit\nexit 0\n"),
      "inline.txt:6: the output of inline.txt:5: \"> inv\" contains \"You are carrying\"");
  EXPECT_NONFATAL_FAILURE(replay_text("> quit\n> look\nexit 0\n"),
                          "inline.txt:2: \"> look\": the typed line does not show");
  EXPECT_NONFATAL_FAILURE(replay_text("> lighthouse\nexit 0\n"), "inline.txt:2: exit status");
  EXPECT_NONFATAL_FAILURE(replay_text("> quit\nsay hello\nexit 0\n"),
                          "inline.txt:2: not a walkthrough");
}

}  // namespace
}  // namespace kovarn::testing
