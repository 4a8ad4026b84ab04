// The working line file: every change in the file before the call returns, the memory
// following only a change the file took, lines split as the script reader splits them.
#include "files/line_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::FileSizeLimit;
using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;
using namespace std::string_literals;

// A CR ends a line and takes one LF after it along. A lone LF stays inside its line, a NUL is
// dropped, and 0x1a ends the text, so the last case stops at "b" and never reaches "c". Empty text
// has no lines, while a single CR LF has one empty line.
TEST(SplitLines, SplitsAsTheScriptReaderDoes) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"\r\nlamp\r\nrope\r\n", {"", "lamp", "rope"}},
      {"a\rb", {"a", "b"}},
      {"a\nb\r\n", {"a\nb"}},
      {"a\0b\r\n"s, {"ab"}},
      {"a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
  };
  for (const auto& [text, lines] : cases) {
    EXPECT_EQ(split_lines(text), lines) << ::testing::PrintToString(text);
  }
}

TEST(LineFile, EveryChangeIsInTheFileWhenTheCallReturns) {
  TempDir dir;
  LineFile file(dir / "inv", dir / "tmpinv");
  EXPECT_EQ(file.text(), "");
  // Building the object creates neither file, so a working file that is never changed leaves no
  // trace on disk.
  EXPECT_FALSE(fs::exists(dir / "inv"));  // nothing written before the first change
  ASSERT_TRUE(file.replace("\r\n"));
  ASSERT_TRUE(file.append("lamp\r\n"));
  EXPECT_EQ(read_file(dir / "inv"), "\r\nlamp\r\n");
  EXPECT_EQ(file.lines(), (std::vector<std::string>{"", "lamp"}));
  ASSERT_TRUE(file.replace("\r\nrope\r\n"));
  EXPECT_EQ(read_file(dir / "inv"), "\r\nrope\r\n");
  EXPECT_FALSE(fs::exists(dir / "tmpinv"));
  file.remove();
  EXPECT_FALSE(fs::exists(dir / "inv"));
  EXPECT_EQ(file.text(), "");
  EXPECT_TRUE(file.lines().empty());
}

TEST(LineFile, AnUnchangedReplacementWritesNothing) {
  TempDir dir;
  LineFile file(dir / "tim", dir / "tmptim");
  ASSERT_TRUE(file.replace("10 BOMB\r\n"));
  // The file is edited without the object knowing, which shows what replace_if_changed compares
  // with: the text in memory, not the bytes on disk. Equal text leaves the edit standing.
  write_file(dir / "tim", "edited behind its back");
  EXPECT_TRUE(file.replace_if_changed("10 BOMB\r\n"));
  EXPECT_EQ(read_file(dir / "tim"), "edited behind its back");
  // Empty text differs from the remembered "10 BOMB", so it is written. The result is an empty
  // file, not a missing one as after remove().
  EXPECT_TRUE(file.replace_if_changed(""));
  EXPECT_EQ(read_file(dir / "tim"), "");
}

TEST(LineFile, AChangeTheFileCannotTakeLeavesFileAndMemoryAsTheyWere) {
  TempDir dir;
  LineFile file(dir / "inv", dir / "tmpinv");
  ASSERT_TRUE(file.replace("\r\n"));
  FileResult appended, replaced;
  {
    // The file holds 2 bytes and may grow to 4. The append would need 15 and the replacement 21,
    // so both must fail.
    FileSizeLimit limit(4);
    appended = file.append("a long item\r\n");
    replaced = file.replace("\r\nanother long item\r\n");
  }
  EXPECT_EQ(appended.error, std::errc::file_too_large);
  EXPECT_EQ(replaced.error, std::errc::file_too_large);
  EXPECT_EQ(file.text(), "\r\n");
  EXPECT_EQ(file.lines(), std::vector<std::string>{""});
  // Two bytes of the append would still fit under the limit, so this also shows that no part of a
  // failed append stays behind.
  EXPECT_EQ(read_file(dir / "inv"), "\r\n");
  EXPECT_FALSE(fs::exists(dir / "tmpinv"));
}

TEST(LineFile, ALinkAtItsNameIsReplacedNeverWrittenThrough) {
  TempDir dir, outside;
  write_file(outside / "target", "kept");
  LineFile file(dir / "inv", dir / "tmpinv");
  ASSERT_TRUE(file.replace("\r\n"));
  fs::remove(dir / "inv");
  fs::create_symlink(outside / "target", dir / "inv");
  // An append works on the file at the name itself and so refuses a link there, and the memory
  // keeps its text. A replacement puts a new file at the name, so the link simply goes.
  EXPECT_EQ(file.append("lamp\r\n").error, std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(file.text(), "\r\n");
  // The scratch name gets a link too: writing the scratch file through it would change the target
  // just as surely.
  fs::create_symlink(outside / "target", dir / "tmpinv");
  ASSERT_TRUE(file.replace("\r\nrope\r\n"));
  EXPECT_EQ(read_file(outside / "target"), "kept");
  EXPECT_FALSE(fs::is_symlink(dir / "inv"));
  EXPECT_EQ(read_file(dir / "inv"), "\r\nrope\r\n");
}

}  // namespace
}  // namespace kovarn
