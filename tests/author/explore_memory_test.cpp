// explore's memory follows its budgets on hostile games made here: SCORE lines the search never
// runs cost nothing per state, a room of thousands of commands is expanded a bounded piece at a
// time, and a memory budget stops the search and says so. Each run's peak memory is the largest
// a child of this test has had (getrusage), so each test runs its own program.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A game of one room, "hall", with the room's [ACTION] lines and act.vor's lines given.
fs::path make_game(const TempDir& dir, const std::vector<std::string>& actions,
                   const std::vector<std::string>& act_vor) {
  const fs::path game = dir / "hostile";
  fs::create_directories(game / "rooms");
  write_file(game / "int.vor", crlf_lines({"[KOVARN]", "Hostile", "hall", "", "10"}));
  std::vector<std::string> room{"[KOVARN ROOM]", "Hall", "&DESC", "A hall.", "%H", "[ACTION]"};
  room.insert(room.end(), actions.begin(), actions.end());
  write_file(game / "rooms" / "hall.rm", crlf_lines(room));
  write_file(game / "act.vor", crlf_lines(act_vor));
  return game;
}

// Commands that each give an item of their own: 2^count states.
std::vector<std::string> giving_commands(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    lines.insert(lines.end(), {"@GIVE " + n, "SITEM thing" + n, "END"});
  }
  return lines;
}

// The peak resident memory of the largest child this process has waited for, in MB.
long children_peak_mb() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024;
}

// 64,000 SCORE lines in a timer block no path sets: 16,384 states each kept a bit for every one
// of them (over 128 MB); now a state keeps only the SCORE lines its path ran.
TEST(ExploreMemory, ScoreLinesNoPathRunsCostNothingPerState) {
  TempDir dir;
  std::vector<std::string> act{"[TIMER]", "&$NEVER"};
  act.insert(act.end(), 64000, "SCORE 0");
  act.push_back("END");
  const fs::path game = make_game(dir, giving_commands(14), act);
  const RunResult run = run_author(dir.path(), {"explore", "--threads", "2", game.string()});
  EXPECT_EQ(run.status, 1) << run.errors;  // the game cannot be won
  EXPECT_TRUE(contains(run.transcript, "explored 16,384 states to depth 15, complete"))
      << run.transcript;
  if (!sanitized_memory) {
    EXPECT_LT(children_peak_mb(), 80);
  }
}

// A room of 2,000 commands: a layer of 2,000 states has 4 million moves, which were all played
// before any was merged; now a piece of the layer is played and merged at a time, and the state
// budget ends the playing.
TEST(ExploreMemory, ARoomOfThousandsOfCommandsIsPlayedAPieceAtATime) {
  TempDir dir;
  const fs::path game = make_game(dir, giving_commands(4000), {});
  const RunResult run =
      run_author(dir.path(), {"explore", "--threads", "2", "--states", "20000", game.string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript,
                       "explored 20,000 states to depth 2, stopped at the state "
                       "budget"))
      << run.transcript;
  if (!sanitized_memory) {
    EXPECT_LT(children_peak_mb(), 200);
  }
}

// The memory budget stops the search before the state budget does, and the summary says so.
TEST(ExploreMemory, AMemoryBudgetStopsTheSearchAndSaysSo) {
  TempDir dir;
  const fs::path game = make_game(dir, giving_commands(1000), {});
  const RunResult run =
      run_author(dir.path(), {"explore", "--threads", "2", "--memory", "16", game.string()});
  EXPECT_TRUE(contains(run.transcript, "states to depth 2, stopped at the memory budget"))
      << run.transcript << run.errors;
  EXPECT_FALSE(contains(run.transcript, "complete")) << run.transcript;
  if (!sanitized_memory) {
    EXPECT_LT(children_peak_mb(), 150);
  }
}

}  // namespace
}  // namespace kovarn::testing
