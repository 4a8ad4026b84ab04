// The kept script file: kept open while its file is unchanged, opened anew once the file is
// replaced, rewritten, removed, or something other than a regular file takes its place.
#include "files/kept_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "files/file_writes.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

std::string first_line(ScriptFile* file) {
  return file != nullptr ? file->read_line().value_or("<end>") : "<none>";
}

TEST(KeptScriptFile, KeepsTheFileOpenWhileItIsUnchanged) {
  TempDir dir;
  write_file(dir / "act.vor", "@ONE\r\n@TWO\r\n");
  KeptScriptFile kept;
  ScriptFile* first = kept.rewound(dir / "act.vor");
  EXPECT_EQ(first_line(first), "@ONE");
  EXPECT_EQ(first_line(first), "@TWO");
  ScriptFile* again = kept.rewound(dir / "act.vor");
  EXPECT_EQ(again, first);  // the same file, at its first byte
  EXPECT_EQ(first_line(again), "@ONE");
}

TEST(KeptScriptFile, OpensTheFileAnewOnceItChanges) {
  TempDir dir, outside;
  write_file(outside / "target", "@OUTSIDE\r\n");
  const fs::path act = dir / "act.vor";
  struct Change {
    const char* what;
    std::function<void()> make;
    std::string first_line;
  };
  const Change changes[] = {
      {"replaced by a rename", [&] { ASSERT_TRUE(replace_file(act, dir / "tmp", "@NEW\r\n")); },
       "@NEW"},
      {"rewritten in place, same size",
       [&] {
         // File times advance in clock ticks: a rewrite one tick later has a new time.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         write_file(act, "@OLD\r\n");
       },
       "@OLD"},
      {"grown", [&] { write_file(act, "@LONGER\r\n"); }, "@LONGER"},
      {"removed", [&] { fs::remove(act); }, "<none>"},
      {"made again", [&] { write_file(act, "@BACK\r\n"); }, "@BACK"},
      {"a FIFO",
       [&] {
         fs::remove(act);
         ASSERT_EQ(::mkfifo(act.c_str(), 0600), 0);
       },
       "<none>"},
      {"a link",
       [&] {
         fs::remove(act);
         fs::create_symlink(outside / "target", act);
       },
       "<none>"},
  };
  write_file(act, "@NEW\r\n");
  KeptScriptFile kept;
  EXPECT_EQ(first_line(kept.rewound(act)), "@NEW");
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_EQ(first_line(kept.rewound(act)), change.first_line);
  }
}

}  // namespace
}  // namespace kovarn
