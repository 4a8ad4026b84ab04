// kovarn-author on game folders as they arrive: links out of the folder, links that lead nowhere
// or in a loop, FIFOs, a 200 MB file, names that cannot be used. check reports each one, the
// other subcommands never block on a FIFO nor read through a link out, saying which, and
// check --fix never writes through a link nor changes a file's permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/game_folder.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// Every run here must end well within this; a FIFO opened by mistake would block for ever.
constexpr int bounded_seconds = 30;

const std::string outside_room = "[KOVARN ROOM]\nOutside\n&DESC\nOut of the game.\n%H\n";

void make_fifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

// The fixture game in dir/cove, with a room file and a picture beside the game folder.
void game_with_files_outside(const TempDir& dir) {
  dir.copy_fixture("author_cove");
  write_file(dir / "outside.rm", outside_room);
  write_file(dir / "secret.gfx", "100,100,200,200,4\r\n");
}

struct Planted {
  const char* name;
  std::function<void(const TempDir&)> plant;
  const char* file;
  std::string says;
};

TEST(FolderRuleCheck, ReportsEachEntryTheRuleRefuses) {
  const Planted planted[] = {
      {"room_link_out",
       [](const TempDir& d) { fs::create_symlink("../../outside.rm", d / "cove/rooms/x.rm"); },
       "cove/rooms/x.rm", describe(EntryFault::link_outside)},
      {"absolute_link_out",
       [](const TempDir& d) { fs::create_symlink(d / "secret.gfx", d / "cove/gfx/s.gfx"); },
       "cove/gfx/s.gfx", describe(EntryFault::link_outside)},
      {"linked_folder_out",
       [](const TempDir& d) {
         fs::create_directory(d / "elsewhere");
         fs::create_directory_symlink("../elsewhere", d / "cove/notes");
       },
       "cove/notes", describe(EntryFault::link_outside)},
      {"fifo_room", [](const TempDir& d) { make_fifo(d / "cove/rooms/f.rm"); }, "cove/rooms/f.rm",
       describe(EntryFault::special_file)},
      {"fifo_picture", [](const TempDir& d) { make_fifo(d / "cove/gfx/f.gfx"); }, "cove/gfx/f.gfx",
       describe(EntryFault::special_file)},
      {"fifo_actions", [](const TempDir& d) { make_fifo(d / "cove/act.vor"); }, "cove/act.vor",
       describe(EntryFault::special_file)},
      {"huge_room",
       [](const TempDir& d) {
         write_file(d / "cove/rooms/big.rm", "");
         fs::resize_file(d / "cove/rooms/big.rm", 200u << 20);
       },
       "cove/rooms/big.rm", describe(EntryFault::too_large)},
      {"colon_name", [](const TempDir& d) { write_file(d / "cove/rooms/a:b.rm", outside_room); },
       "cove/rooms/a:b.rm", describe(EntryFault::bad_name)},
      {"backslash_name",
       [](const TempDir& d) { write_file(d / "cove/gfx/a\\b.gfx", "1,1,2,2,4\r\n"); },
       "cove/gfx/a\\b.gfx", describe(EntryFault::bad_name)},
      {"dangling_link",
       [](const TempDir& d) { fs::create_symlink("nothing.rm", d / "cove/rooms/gone.rm"); },
       "cove/rooms/gone.rm", "a link that leads to nothing"},
      {"link_loop",
       [](const TempDir& d) { fs::create_symlink("loop.rm", d / "cove/rooms/loop.rm"); },
       "cove/rooms/loop.rm", describe(EntryFault::link_loop)},
  };
  for (const Planted& each : planted) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    game_with_files_outside(dir);
    each.plant(dir);
    const RunResult check = run_author(dir.path(), {"check", "cove"}, {}, bounded_seconds);
    EXPECT_EQ(check.status, 1) << check.errors;
    EXPECT_NE(check.transcript.find(std::string(each.file) + ": error: " + each.says),
              std::string::npos)
        << check.transcript;
    EXPECT_EQ(read_file(dir / "outside.rm"), outside_room);
  }
}

// A GOTO or %D to a name kovarn refuses, or to a file the rule refuses, is reported as such at
// its line, even with a file where the name leads.
TEST(FolderRuleCheck, ReferencesToRefusedNamesAndFilesSayWhy) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    int line;
    std::string says;
  };
  const Case cases[] = {
      {"rooms/beach.rm", "GOTO cave", "GOTO ../../outside", 19,
       "(\"../../outside\" is " + describe(EntryFault::bad_name) + ": kovarn refuses it)"},
      {"rooms/beach.rm", "GOTO cave", "GOTO /etc/passwd", 19,
       "(\"/etc/passwd\" is " + describe(EntryFault::bad_name) + ": kovarn refuses it)"},
      {"rooms/beach.rm", "GOTO cave", "GOTO f", 19,
       "(rooms/f.rm is " + describe(EntryFault::special_file) + ", which kovarn never reads)"},
      {"rooms/dock.rm", "%D beach", "%D ../../secret", 4,
       "(\"../../secret\" is " + describe(EntryFault::bad_name) + ": kovarn refuses it)"},
      {"rooms/dock.rm", "%D beach", "%D s", 4,
       "(gfx/s.gfx is " + describe(EntryFault::link_outside) + ", which kovarn never reads)"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.to);
    TempDir dir;
    game_with_files_outside(dir);
    make_fifo(dir / "cove/rooms/f.rm");
    fs::create_symlink("../../secret.gfx", dir / "cove/gfx/s.gfx");
    std::string text = read_file(dir / "cove" / each.file);
    text.replace(text.find(each.from), std::string_view(each.from).size(), each.to);
    write_file(dir / "cove" / each.file, text);
    const RunResult check = run_author(dir.path(), {"check", "cove"}, {}, bounded_seconds);
    EXPECT_EQ(check.status, 1);
    const std::string at =
        "cove/" + std::string(each.file) + ":" + std::to_string(each.line) + ": error: ";
    const std::size_t found = check.transcript.find(at);
    ASSERT_NE(found, std::string::npos) << check.transcript;
    const std::string line =
        check.transcript.substr(found, check.transcript.find('\n', found) - found);
    EXPECT_NE(line.find(each.says), std::string::npos) << line;
  }
}

// kovarn agrees with check: a GOTO to ../../outside is a missing room, though a room file stands
// where the name leads.
TEST(FolderRuleCheck, KovarnAnswersARefusedNameAsAMissingRoom) {
  TempDir dir;
  game_with_files_outside(dir);
  std::string beach = read_file(dir / "cove/rooms/beach.rm");
  beach.replace(beach.find("GOTO cave"), 9, "GOTO ../../outside");
  write_file(dir / "cove/rooms/beach.rm", beach);
  write_file(dir / "outside.rm", "[KOVARN ROOM]\r\nOutside\r\n&DESC\r\nOut of the game.\r\n%H\r\n");
  const RunResult play = kovarn::testing::run_kovarn(dir.path(), "cove\r  north\r");
  EXPECT_NE(play.transcript.find("Room ../../outside not found."), std::string::npos)
      << play.transcript;
  EXPECT_EQ(play.transcript.find("Out of the game"), std::string::npos);
}

// One game with every kind of entry the rule refuses: no subcommand waits on the FIFOs, each
// names the link it did not read through and ends with status 1.
TEST(FolderRuleTools, NeverBlockOnAFifoNorReadThroughALinkOut) {
  TempDir dir;
  game_with_files_outside(dir);
  make_fifo(dir / "cove/act.vor");
  make_fifo(dir / "cove/rooms/f.rm");
  make_fifo(dir / "cove/gfx/f.gfx");
  fs::create_symlink("../../outside.rm", dir / "cove/rooms/x.rm");
  fs::create_symlink("../../secret.gfx", dir / "cove/gfx/s.gfx");
  const std::vector<std::string> refused = {
      "cove/act.vor: not read: " + describe(EntryFault::special_file),
      "cove/gfx/f.gfx: not read: " + describe(EntryFault::special_file),
      "cove/gfx/s.gfx: not read: " + describe(EntryFault::link_outside),
      "cove/rooms/f.rm: not read: " + describe(EntryFault::special_file),
      "cove/rooms/x.rm: not read: " + describe(EntryFault::link_outside),
  };
  const std::vector<std::vector<std::string>> commands = {
      {"map", "cove"}, {"map", "cove", "--svg", "cove.svg"}, {"pictures", "cove", "sheet.png"}};
  // Graphviz and fontconfig keep allocations to the end of the process: no leak reports.
  const std::string leaks =
      "suppressions=" + (kovarn::testing::source_dir() / "tests/author/graphviz.supp").string();
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args.back());
    setenv("LSAN_OPTIONS", leaks.c_str(), 1);
    const RunResult run = run_author(dir.path(), args, {}, bounded_seconds);
    unsetenv("LSAN_OPTIONS");
    EXPECT_EQ(run.status, 1);
    for (const std::string& line : refused) {
      EXPECT_NE(run.errors.find("kovarn-author " + args[0] + ": " + line + "\n"), std::string::npos)
          << run.errors;
    }
    EXPECT_EQ(run.transcript.find("Out of the game"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "cove.svg"));  // the map of what could be read
  EXPECT_TRUE(fs::is_regular_file(dir / "sheet.png"));

  const RunResult check = run_author(dir.path(), {"check", "cove"}, {}, bounded_seconds);
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.transcript.find("cove/act.vor: error: " + describe(EntryFault::special_file)),
            std::string::npos);

  for (const char* drawing : {"cove/gfx/f.gfx", "cove/gfx/s.gfx"}) {
    const RunResult render =
        run_author(dir.path(), {"render", drawing, "one.png"}, {}, bounded_seconds);
    EXPECT_EQ(render.status, 1);
    EXPECT_NE(render.errors.find(std::string("kovarn-author render: ") + drawing + ": not read: "),
              std::string::npos)
        << render.errors;
  }
  EXPECT_FALSE(fs::exists(dir / "one.png"));
}

// check and map read no file whole that is over the limit: under a 150 MB address-space limit
// they report a 200 MB room file instead of running out of memory.
TEST(FolderRuleTools, MemoryStaysBoundedOnA200MbFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
#endif
  TempDir dir;
  dir.copy_fixture("author_cove");
  write_file(dir / "cove/rooms/big.rm", "[KOVARN ROOM]\r\n");
  fs::resize_file(dir / "cove/rooms/big.rm", 200u << 20);
  for (const char* command : {"check", "map"}) {
    const RunResult run = kovarn::testing::run_program(
        "/bin/bash", dir.path(), {},
        {"-c", "ulimit -v 150000 && exec \"$0\" \"$1\" cove", KOVARN_AUTHOR_PATH, command},
        bounded_seconds);
    EXPECT_EQ(run.status, 1) << command << run.errors;
    EXPECT_NE((run.transcript + run.errors).find("cove/rooms/big.rm"), std::string::npos)
        << command;
    EXPECT_NE((run.transcript + run.errors).find(describe(EntryFault::too_large)),
              std::string::npos)
        << command;
  }
}

// check --fix on LF-only files: one reached through a link out of the folder, one through a link
// inside it, one only its owner may read. Only the last is mended, keeping its permissions; the
// links stay links, their targets untouched, and a finding says why each was not fixed.
TEST(FolderRuleFix, NeverWritesThroughALinkNorChangesAFilesMode) {
  TempDir dir;
  game_with_files_outside(dir);
  fs::create_symlink("../../outside.rm", dir / "cove/rooms/ext.rm");
  fs::create_directory(dir / "cove/notes");
  write_file(dir / "cove/notes/lf.txt", outside_room);
  fs::create_symlink("../notes/lf.txt", dir / "cove/rooms/alias.rm");
  write_file(dir / "cove/rooms/private.rm", outside_room);
  fs::permissions(dir / "cove/rooms/private.rm", fs::perms::owner_read | fs::perms::owner_write);

  const RunResult fix = run_author(dir.path(), {"check", "--fix", "cove"}, {}, bounded_seconds);
  EXPECT_NE(fix.transcript.find("cove/rooms/private.rm: fixed: 5 line ends made CR LF"),
            std::string::npos)
      << fix.transcript;
  EXPECT_NE(fix.transcript.find("cove/rooms/ext.rm: warning: not fixed: " +
                                describe(EntryFault::link_outside)),
            std::string::npos)
      << fix.transcript;
  EXPECT_NE(fix.transcript.find("cove/rooms/alias.rm: warning: not fixed: it is a link"),
            std::string::npos)
      << fix.transcript;

  EXPECT_EQ(read_file(dir / "outside.rm"), outside_room);
  EXPECT_EQ(read_file(dir / "cove/notes/lf.txt"), outside_room);
  EXPECT_TRUE(fs::is_symlink(dir / "cove/rooms/ext.rm"));
  EXPECT_TRUE(fs::is_symlink(dir / "cove/rooms/alias.rm"));
  EXPECT_EQ(read_file(dir / "cove/rooms/private.rm"),
            "[KOVARN ROOM]\r\nOutside\r\n&DESC\r\nOut of the game.\r\n%H\r\n");
  EXPECT_EQ(fs::status(dir / "cove/rooms/private.rm").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(dir / "cove/rooms/private.rm.fixing"));
}

}  // namespace
}  // namespace kovarn::author
