// Several games in one process: each game context finds its files through its own root folder,
// so two games played at the same time on two threads play exactly as each does alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/kovarn.h"
#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

struct Played {
  std::string transcript;
  std::map<std::string, std::string> files;  // the folder afterwards
};

// Plays keys from the start screen in a copy of a fixture, as kovarn does in that folder.
Played play(std::string_view fixture, const std::string& keys, int rounds) {
  Played played;
  for (int round = 0; round < rounds; ++round) {
    TempDir dir;
    dir.copy_fixture(fixture);
    ScriptedHost host;
    host.type(keys);
    Console console(host);
    try {
      run_kovarn(console, dir.path());
    } catch (const ProgramEnd&) {
    }
    played.transcript = host.transcript_text();
    played.files = file_tree(dir.path());
  }
  return played;
}

TEST(ParallelGames, TwoGamesOnTwoThreadsPlayAsEachDoesAlone) {
  const std::string tower_keys =
      "tower\rxnorth\rtake rope\rshout\rinv\rdance\rnorth\rkring bell\rn\r";
  const std::string cave_keys =
      "cave\rxtake lamp\rwin points\rlight fuse\rsave mine\rdrop lamp\reast\rload mine\rinv\r"
      "xyzzy\rquit\r";
  const Played tower_alone = play("play_tower", tower_keys, 1);
  const Played cave_alone = play("save_cave", cave_keys, 1);
  ASSERT_NE(tower_alone.transcript.find("You have won"), std::string::npos);
  ASSERT_NE(cave_alone.transcript.find("The bomb goes off!"), std::string::npos);

  Played tower_together, cave_together;
  std::thread tower([&] { tower_together = play("play_tower", tower_keys, 20); });
  std::thread cave([&] { cave_together = play("save_cave", cave_keys, 20); });
  tower.join();
  cave.join();
  EXPECT_EQ(tower_together.transcript, tower_alone.transcript);
  EXPECT_EQ(cave_together.transcript, cave_alone.transcript);
  EXPECT_EQ(tower_together.files, tower_alone.files);
  EXPECT_EQ(cave_together.files, cave_alone.files);
}

}  // namespace
}  // namespace kovarn::testing
