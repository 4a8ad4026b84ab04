// Playing a whole game through kovarn-run: the tower fixture won, lost and restarted, its
// timers and both action sources, and the ends of the program with their exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn::testing {
namespace {

const std::string banner_end = "What game should I load? (`quit` to quit) ";

// The keys that choose the game "tower", answer its loading message and type the commands;
// "k" alone is one key press answering "Press any key...".
std::string keys(const std::vector<std::string>& commands) {
  std::string keys = "tower\rx";
  for (const std::string& command : commands) keys += command == "k" ? "k" : command + "\r";
  return keys;
}

// The transcript from the first occurrence of marker on; empty when it is missing.
std::string after(const std::string& transcript, const std::string& marker) {
  const std::size_t at = transcript.find(marker);
  return at == std::string::npos ? std::string() : transcript.substr(at + marker.size());
}

// A row of the text part of a --screen dump (rows count from 1).
std::string screen_row(const std::string& dump, int row) {
  return dump.substr(static_cast<std::size_t>(row - 1) * 81, 80);
}

class TowerRun : public ::testing::Test {
 protected:
  TowerRun() { dir.copy_fixture("play_tower"); }
  TempDir dir;
};

TEST_F(TowerRun, WonWalkthroughWithTimerRoomBlocksAndActionFile) {
  RunResult run = run_kovarn(dir.path(),
                             keys({"north", "take rope", "Take Rope", "shout", "inv", "dance",
                                   "north", "k", "ring bell", "n"}),
                             {"--screen", (dir / "screen.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string played = after(run.transcript, banner_end + "tower\n");
  EXPECT_TRUE(
      played.starts_with("Game recognized, loading...\n"
                         "`The Tower` loaded successfully. Press any key...\n"))
      << played;
  EXPECT_EQ(after(played, " Tower Gate\n| 0/20 \n"),
            "You stand before an old tower.\nA coil of rope lies in the grass.\n"
            "\nClimber> north\nThe wall is too steep without a rope.\n"
            "\nClimber> take rope\nYou pick up the rope.\n"
            "\nClimber> Take Rope\nYou already have the rope.\n"
            "\nClimber> shout\nA cold wind blows.\nYour voice echoes.\n"
            "\nClimber> inv\nYou are carrying: rope.\n"
            "\nClimber> dance\nI don`t know what `DANCE` means.\n"
            "\nClimber> north\n" +
                std::string(30, '\n') + std::string(80, ' ') + "\n Tower Top\n| 0/20 \n" +
                "You reach the top of the tower.\nPress any key...\nA bell hangs here.\n"
                "\nClimber> ring bell\nThe bell rings out over the land!\n" +
                std::string(80, ' ') + "\n Tower Top\n| 20/20 \n" +
                "You have won the game in 7 steps and your final score is 20 out of possible "
                "20.\nTry again? (Y/N) n\n");
  // A declined restart leaves the working files in place.
  EXPECT_EQ(read_file(dir / "inv"), "\r\nrope\r\n");
  EXPECT_EQ(read_file(dir / "tim"), "");
  const std::string screen = read_file(dir / "screen.txt");
  EXPECT_EQ(screen_row(screen, 17), " Tower Top" + std::string(61, ' ') + "| 20/20  ");
}

TEST_F(TowerRun, YesRestartsTheGameAfreshAndQuitRemovesTheWorkingFiles) {
  RunResult run =
      run_kovarn(dir.path(), keys({"take rope", "north", "k", "jump", "y", "k", "inv", "quit"}));
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string again = after(run.transcript,
                                  "You have lost the game in 3 steps and your "
                                  "final score is 0 out of possible 20.\n"
                                  "Try again? (Y/N) y\n");
  EXPECT_TRUE(again.starts_with("Game recognized, loading...\n")) << run.transcript;
  EXPECT_NE(again.find("A coil of rope lies in the grass.\n\nClimber> inv\n"
                       "You are carrying: Nothing.\n\nClimber> quit\n"),
            std::string::npos)
      << again;
  EXPECT_FALSE(std::filesystem::exists(dir / "inv"));
  EXPECT_FALSE(std::filesystem::exists(dir / "tim"));
}

TEST_F(TowerRun, EndsOfTheProgramHaveTheirStatuses) {
  struct Case {
    std::string keys;
    int status;
    std::string last;  // how the transcript ends
  };
  const Case cases[] = {
      {keys({"west"}), 1, "Climber> west\nRoom cellar not found.\n"},
      {"nowhere\r", 1, "nowhere\nGame nowhere not found.\n"},
      {"odd\rn\r", 0, "odd\nGame not recognized. Try again? (Y/N) n\n"},
      {keys({"shout"}), 3, "Your voice echoes.\n\nClimber> "},
      {keys({"shout"}) + "\x03", 130, "Climber> *Break*\n"},
  };
  for (const Case& c : cases) {
    RunResult run = run_kovarn(dir.path(), c.keys);
    EXPECT_EQ(run.status, c.status) << c.keys << run.errors;
    EXPECT_TRUE(run.transcript.ends_with(c.last)) << c.keys << "\n" << run.transcript;
  }
}

}  // namespace
}  // namespace kovarn::testing
