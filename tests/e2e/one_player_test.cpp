// One player per folder: while one kovarn-run plays in a folder, a second one started there
// (playing or editing) says so, ends with status 1 and leaves every file as it was, the first
// player's inventory included; once the first has ended, the folder can be played again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/running_kovarn.h"
#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

TEST(OnePlayerPerFolder, ASecondProgramInTheFolderLeavesEverythingAsItWas) {
  TempDir dir;
  dir.copy_fixture("save_cave");
  RunningKovarn first(dir.path());
  first.type("cave\rxtake lamp\r");
  ASSERT_TRUE(first.wait_for("You take the lamp.")) << first.transcript();
  const auto before = file_tree(dir.path());

  struct Second {
    const char* what;
    std::vector<std::string> args;
    std::string keys;
  };
  const Second seconds[] = {
      {"a new game", {"--screen", "screen.txt"}, "cave\rxsave mine\rquit\r"},
      {"the editor", {"--editor", "--png", "screen.png"}, "TdTUgfx/pic\rMy\r"},
  };
  for (const Second& second : seconds) {
    SCOPED_TRACE(second.what);
    const RunResult run = run_kovarn(dir.path(), second.keys, second.args, 20);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.transcript, "Another kovarn is playing in this folder.\n");
    EXPECT_EQ(file_tree(dir.path()), before);
  }

  // The first player's game went on with its inventory whole.
  first.type("inv\rquit\r");
  EXPECT_EQ(first.finish(), 0);
  EXPECT_NE(first.transcript().find("You are carrying: lamp."), std::string::npos)
      << first.transcript();

  // The folder is free again.
  const RunResult after = run_kovarn(dir.path(), "cave\rxinv\rquit\r");
  EXPECT_EQ(after.status, 0) << after.errors;
  EXPECT_NE(after.transcript.find("You are carrying: Nothing."), std::string::npos);
}

TEST(OnePlayerPerFolder, TheLockFileIsNeverWrittenThroughOrEmptied) {
  TempDir dir, outside;
  dir.copy_fixture("save_cave");
  write_file(outside / "target", "kept\n");
  fs::create_symlink(outside / "target", dir / "kovarn.lock");
  // A link planted at the lock's name gives no lock, and play goes on without one.
  const RunResult run = run_kovarn(dir.path(), "cave\rxquit\r");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(read_file(outside / "target"), "kept\n");
  EXPECT_TRUE(fs::is_symlink(dir / "kovarn.lock"));
}

}  // namespace
}  // namespace kovarn::testing
