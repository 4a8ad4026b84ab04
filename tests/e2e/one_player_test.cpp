// One player per folder: while one kovarn-run plays in a folder, a second one started there
// (playing or editing) says so, ends with status 1 and leaves every file as it was, the first
// player's inventory included; once the first has ended, the folder can be played again. Calls
// injected into the lock (a lock file replaced between its open and its lock, a lock refused on
// a file just made) still give the second program the answer that the folder is held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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

// Sets environment variables while it lives (for the programs a test starts).
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      setenv(name, value.c_str(), 1);
      names_.push_back(name);
    }
  }
  ~Environment() {
    for (const char* name : names_) unsetenv(name);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::vector<const char*> names_;
};

TEST(OnePlayerPerFolder, ALockDisturbedBetweenItsStepsStillSaysTheFolderIsHeld) {
  struct Case {
    const char* what;
    bool first_playing;  // a first kovarn-run holds the folder
    const char* variable;
    const char* injected;  // the wrapper's log line once it has done its part
  };
  const Case cases[] = {
      {"the lock file replaced between its open and its lock", true, "REPLACE_BEFORE_FLOCK_OF",
       "flock-replaced "},
      {"the lock refused on the file just made", false, "FAIL_FLOCK_OF", "flock-failed "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.copy_fixture("save_cave");
    std::optional<RunningKovarn> first;
    if (c.first_playing) {
      first.emplace(dir.path());
      first->type("cave\rxtake lamp\r");
      ASSERT_TRUE(first->wait_for("You take the lamp.")) << first->transcript();
      write_file(dir / "kovarn.lock.planted", "");
    }
    RunResult second;
    {
      const Environment env{{"LD_PRELOAD", KOVARN_FILE_CALLS_LOG_PATH},
                            {c.variable, "/kovarn.lock"},
                            {"FILE_CALLS_LOG", (dir / "calls").string()},
                            {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
      second = run_kovarn(dir.path(), "cave\rxsave mine\rquit\r", {}, 20);
    }
    EXPECT_TRUE(contains(read_file(dir / "calls"), c.injected)) << read_file(dir / "calls");
    EXPECT_EQ(second.status, 1) << second.errors;
    EXPECT_EQ(second.transcript, "Another kovarn is playing in this folder.\n");
    EXPECT_FALSE(fs::exists(dir / "saves/mine.sav"));
    // The lock file stays where it is: another program may be holding it.
    EXPECT_TRUE(fs::is_regular_file(dir / "kovarn.lock"));
    if (first) {
      first->type("quit\r");
      EXPECT_EQ(first->finish(), 0);
    }
  }
}

}  // namespace
}  // namespace kovarn::testing
