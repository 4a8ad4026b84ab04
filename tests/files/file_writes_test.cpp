// The file writes: new files made of their own (never through a link), appends cut back on a
// full disk, record files, removal, stamps, and failures carrying the failing call's reason.
#include "files/file_writes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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

// Each round starts with a link standing where the new file is to go. Had the write followed it,
// "new" would have landed in the file outside, so both ends are read back.
TEST(FileWrites, ANewFileReplacesAStaleEntryAndNeverWritesThroughALink) {
  TempDir dir, outside;
  write_file(outside / "target", "kept");
  fs::create_symlink(outside / "target", dir / "scratch");
  for (const Durability durability : {Durability::flushed, Durability::unflushed}) {
    ASSERT_TRUE(write_new_file(dir / "scratch", "new", durability));
    EXPECT_EQ(read_file(dir / "scratch"), "new");
    EXPECT_FALSE(fs::is_symlink(dir / "scratch"));
    EXPECT_EQ(read_file(outside / "target"), "kept");
    // The name now holds a regular file. The link is put back so that the second durability meets
    // the same stale entry as the first.
    fs::remove(dir / "scratch");
    fs::create_symlink(outside / "target", dir / "scratch");
  }
}

TEST(FileWrites, FailuresCarryTheFailingCallsReason) {
  TempDir dir;
  // The parent folder does not exist, so the file cannot be created, and the result must hold the
  // system's own error for that.
  const FileResult missing_folder = write_new_file(dir / "none" / "file", "x", Durability::flushed);
  EXPECT_FALSE(missing_folder);
  EXPECT_EQ(missing_folder.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing_folder.reason(), "No such file or directory");

  const FileResult renamed = rename_file(dir / "absent", dir / "other");
  EXPECT_EQ(renamed.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(remove_file(dir / "absent").error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(flush_folder(dir / "absent"));
  EXPECT_TRUE(flush_folder(dir.path()));

  fs::create_directory(dir / "folder");
  // A file cannot be renamed over a folder, so a replace that writes its scratch file first and
  // then renames it fails late. It must remove `tmp` itself and leave the folder standing.
  const FileResult over_folder = replace_file(dir / "folder", dir / "tmp", "x");
  EXPECT_FALSE(over_folder);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_FALSE(fs::exists(dir / "tmp"));
  // Two names can be exchanged even when one of them is a folder, where a plain rename would fail.
  // An unflushed replace must refuse all the same, with the folder under its own name and no
  // scratch left.
  const FileResult swapped = replace_file(dir / "folder", dir / "tmp", "x", Durability::unflushed);
  EXPECT_EQ(swapped.error, std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_FALSE(fs::exists(dir / "tmp"));
}

TEST(FileWrites, AFullDiskLeavesTheOldFileAndNoScratch) {
  TempDir dir;
  write_file(dir / "file", "old");
  // Declared outside the block so that the results outlive the limit, and the checks run once it
  // is lifted.
  FileResult replaced, appended, created;
  {
    // "old" takes 3 bytes, so under a limit of 4 an append of 14 bytes has room for just one
    // before it fails. Reading "old" afterwards shows that no such part stays behind.
    FileSizeLimit limit(4);
    replaced = replace_file(dir / "file", dir / "scratch", "much longer content");
    appended = append_to_file(dir / "file", "more than fits");
    created = write_new_file(dir / "new", "too long for the limit", Durability::unflushed);
  }
  EXPECT_EQ(replaced.error, std::errc::file_too_large);
  EXPECT_EQ(appended.error, std::errc::file_too_large);
  EXPECT_EQ(created.error, std::errc::file_too_large);
  EXPECT_EQ(appended.reason(), "File too large");
  EXPECT_EQ(read_file(dir / "file"), "old");
  EXPECT_FALSE(fs::exists(dir / "scratch"));
  EXPECT_FALSE(fs::exists(dir / "new"));
}

// A replaced file keeps its permissions, whatever the umask; a file replaced by programs that may
// run at once goes through a scratch file of its own, never one under the scratch name given,
// which another program may be writing.
TEST(FileWrites, AReplacedFileKeepsItsModeAndASharedOneTakesNoOthersScratch) {
  TempDir dir;
  // The modes lie on either side of what umask 022 leaves of 0666, which is 0644: one is narrower
  // (0600), the other wider (0666). A replacement made with the default mode would fail both
  // cases.
  const struct {
    const char* name;
    fs::perms mode;
  } cases[] = {
      {"private", fs::perms::owner_read | fs::perms::owner_write},
      {"everyones", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::group_write | fs::perms::others_read | fs::perms::others_write},
  };
  // The umask belongs to the whole process, so the old one is kept here and set again after the
  // loop.
  const mode_t old_mask = ::umask(022);
  for (const auto& c : cases) {
    write_file(dir / c.name, "old");
    fs::permissions(dir / c.name, c.mode);
    ASSERT_TRUE(replace_file(dir / c.name, dir / "scratch", "new"));
    EXPECT_EQ(fs::status(dir / c.name).permissions(), c.mode) << c.name;
    // The scratch name passed below is already taken by another writer's file. The call has to
    // succeed without writing, renaming or removing that file.
    write_file(dir / "another programs scratch", "theirs");
    ASSERT_TRUE(replace_shared_file(dir / c.name, dir / "another programs scratch", "newer"));
    EXPECT_EQ(read_file(dir / c.name), "newer");
    EXPECT_EQ(fs::status(dir / c.name).permissions(), c.mode) << c.name;
    EXPECT_EQ(read_file(dir / "another programs scratch"), "theirs");
    fs::remove(dir / "another programs scratch");
  }
  ::umask(old_mask);
  // A new file takes the default permissions, and no scratch file is left by either.
  ASSERT_TRUE(replace_shared_file(dir / "new", dir / "new.part", "made"));
  // Only the write bit for others is checked, since the umask is again the one the test was
  // started with and the other bits vary with it.
  EXPECT_EQ(fs::status(dir / "new").permissions() & fs::perms::others_write, fs::perms::none);
  // The shared replace picks a scratch name the test does not know, so the whole folder is listed:
  // a leftover under any name would show up as an extra entry. Sorting is needed because a
  // directory iterator promises no order.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"everyones", "new", "private"}));
}

TEST(RecordFile, AppendsWholeRecordsOrNone) {
  TempDir dir;
  write_file(dir / "records", "left over\r\n");
  RecordFile file;
  ASSERT_TRUE(file.open(dir / "records", true));  // emptied first
  EXPECT_TRUE(file.append("one\r\n"));
  {
    // The file holds 5 bytes, so 3 of the 19 in this record would still fit. They must be cut off
    // again, or "two" would be joined to a torn record.
    FileSizeLimit limit(8);
    const FileResult cut = file.append("a record too long\r\n");
    EXPECT_EQ(cut.error, std::errc::file_too_large);
  }
  EXPECT_TRUE(file.append("two\r\n"));
  file.close();
  EXPECT_EQ(read_file(dir / "records"), "one\r\ntwo\r\n");
  EXPECT_EQ(file.append("x").error, std::errc::bad_file_descriptor);
  ASSERT_TRUE(file.open(dir / "records", false));  // kept, appended to
  EXPECT_TRUE(file.append("three\r\n"));
  // Read while the record file is still open, so an appended record must reach the file without
  // waiting for close().
  EXPECT_EQ(read_file(dir / "records"), "one\r\ntwo\r\nthree\r\n");
}

TEST(RecordFile, NeverOpensThroughALink) {
  TempDir dir, outside;
  write_file(outside / "target", "kept");
  fs::create_symlink(outside / "target", dir / "records");
  RecordFile file;
  // Without emptying, the old content would have to be kept, and here that lies behind a link, so
  // the open is refused.
  const FileResult opened = file.open(dir / "records", false);
  EXPECT_EQ(opened.error, std::errc::too_many_symbolic_link_levels);
  EXPECT_FALSE(file.is_open());
  ASSERT_TRUE(file.open(dir / "records", true));  // made anew in the link's place
  EXPECT_TRUE(file.append("new"));
  EXPECT_EQ(read_file(outside / "target"), "kept");
  EXPECT_EQ(read_file(dir / "records"), "new");
}

TEST(FileStamp, TellsVersionsOfAFileApart) {
  TempDir dir;
  write_file(dir / "file", "one");
  const std::optional<FileStamp> first = file_stamp(dir / "file");
  ASSERT_TRUE(first);
  // An untouched file must give equal stamps, or a caller comparing them would take every look for
  // a change.
  EXPECT_EQ(file_stamp(dir / "file"), first);
  ASSERT_TRUE(replace_file(dir / "file", dir / "scratch", "two"));  // same size, new file
  const std::optional<FileStamp> second = file_stamp(dir / "file");
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(file_stamp(dir / "missing"), std::nullopt);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(file_stamp(dir / "folder"), std::nullopt);
}

TEST(FileEntries, AreLookedAtWithoutFollowingLinks) {
  TempDir dir;
  write_file(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "link");
  // The target is never made. A check that follows links would call this entry absent, while
  // entry_exists must still see the link itself.
  fs::create_symlink(dir / "gone", dir / "dangling");
  // Opening a FIFO to read normally waits for a writer, and there is none here, so a check that
  // did so would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_TRUE(is_regular_or_missing(dir / "file"));
  EXPECT_TRUE(is_regular_or_missing(dir / "missing"));
  EXPECT_FALSE(is_regular_or_missing(dir / "link"));
  EXPECT_FALSE(is_regular_or_missing(dir / "fifo"));
  EXPECT_TRUE(entry_exists(dir / "dangling"));
  EXPECT_FALSE(entry_exists(dir / "missing"));
}

}  // namespace
}  // namespace kovarn
