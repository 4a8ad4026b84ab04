// The whole-file reader: regular files only, never waiting on a FIFO, links refused when asked,
// a size limit, and the reason of a failure as a value.
#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;
using namespace std::string_literals;

TEST(WholeFile, ReadsEveryByteOfARegularFile) {
  TempDir dir;
  // Holds the bytes that ScriptFile treats specially, CR LF, NUL and 0x1a; the whole-file reader
  // must hand them on unchanged. The s suffix keeps the text after the NUL.
  const std::string bytes = "a\r\nb\0c\x1a"s + std::string(200000, 'x');
  write_file(dir / "file", bytes);
  const WholeFile read = read_whole_file(dir / "file");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read.bytes, bytes);
  EXPECT_FALSE(read.error);
  write_file(dir / "empty", "");
  // An empty file gives an empty string, not a missing value, so it differs from a failed read.
  EXPECT_EQ(read_whole_file(dir / "empty").bytes, "");
}

TEST(WholeFile, RefusesWhatIsNoRegularFileWithItsReason) {
  TempDir dir, outside;
  write_file(outside / "target", "secret");
  fs::create_directory(dir / "folder");
  // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // instead of failing.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(outside / "target", dir / "link");
  // Links are followed for this case, so the file type must be judged at the link's target.
  // Reading /dev/zero would never come to an end.
  fs::create_symlink("/dev/zero", dir / "device");
  write_file(dir / "ten", "0123456789");
  struct Case {
    const char* name;
    ScriptFile::Links links;
    std::uintmax_t limit;
    std::string reason;
  };
  // The limit is inclusive: ten bytes fail against 9 here and pass against 10 below.
  const Case cases[] = {
      {"missing", ScriptFile::Links::followed, no_size_limit, "No such file or directory"},
      {"folder", ScriptFile::Links::followed, no_size_limit, "Is a directory"},
      {"fifo", ScriptFile::Links::followed, no_size_limit, "Not a regular file"},
      {"device", ScriptFile::Links::followed, no_size_limit, "Not a regular file"},
      {"link", ScriptFile::Links::refused, no_size_limit, "Too many levels of symbolic links"},
      {"ten", ScriptFile::Links::followed, 9, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WholeFile read = read_whole_file(dir / c.name, c.links, c.limit);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.error.message(), c.reason);
  }
  // The same link that was refused above is read here, since links are followed unless the caller
  // asks otherwise.
  EXPECT_EQ(read_whole_file(dir / "link").bytes, "secret");
  EXPECT_EQ(read_whole_file(dir / "ten", ScriptFile::Links::refused, 10).bytes, "0123456789");
}

}  // namespace
}  // namespace kovarn
