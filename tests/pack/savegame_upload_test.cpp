// A savegame uploaded from another browser is written by the savegame commit scheme: over a
// save left pending by a crash it wins, never the stale scratch files; a write that fails
// leaves the old savegame whole, one that fails after its commit is reported as written;
// removing a savegame removes its marker and scratch files too.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/savegame_files.h"
#include "pack/game_pack.h"
#include "pack/savegame_pack.h"
#include "support/file_checks.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::file_tree;
using kovarn::testing::FileSizeLimit;
using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

const std::map<std::string, std::string> old_savegame = {
    {"K.inv", "\r\nold\r\n"}, {"K.tim", ""}, {"K.sav", " 1 \r\nhall\r\n 1 \r\n"}};

std::string uploaded_pack() {
  return pack_files({{"K.inv", "\r\nuploaded lamp\r\n"},
                     {"K.tim", "40 $SHIP\r\n"},
                     {"K.sav", " 20 \r\ntower\r\n 7 \r\n"}});
}

void write_all(const TempDir& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) write_file(dir / name, content);
}

TEST(SavegameUpload, WinsOverASaveLeftPendingByACrash) {
  TempDir saves;
  write_all(saves, old_savegame);
  // A crashed save had committed: its marker and one scratch file are still there.
  write_file(saves / "K.commit", "");
  write_file(saves / "K.inv.tmp", "\r\nstale\r\n");
  EXPECT_EQ(unpack_savegame(uploaded_pack(), saves.path()), "K");
  const std::map<std::string, std::string> expected = {{"K.inv", "\r\nuploaded lamp\r\n"},
                                                       {"K.tim", "40 $SHIP\r\n"},
                                                       {"K.sav", " 20 \r\ntower\r\n 7 \r\n"}};
  EXPECT_EQ(file_tree(saves.path()), expected);
  // A later finish (the next LOAD's first step) finds nothing pending.
  EXPECT_TRUE(finish_pending_save(saves / "K"));
  EXPECT_EQ(file_tree(saves.path()), expected);
}

TEST(SavegameUpload, AFailedWriteLeavesTheOldSavegameWhole) {
  TempDir saves;
  write_all(saves, old_savegame);
  std::optional<std::string> name;
  {
    FileSizeLimit limit(12);  // the new inventory copy does not fit
    name = unpack_savegame(uploaded_pack(), saves.path());
  }
  EXPECT_EQ(name, std::nullopt);
  EXPECT_EQ(file_tree(saves.path()), old_savegame);
}

// The upload in a process of its own, with a rename after the commit refused by the preloaded
// wrapper: this test program runs itself again for that part, which writes the name the upload
// reported (or "none") into the file UPLOAD_REPORT.
TEST(SavegameUpload, AWriteThatFailsAfterItsCommitIsReportedAsWritten) {
  if (const char* report = std::getenv("UPLOAD_REPORT"); report != nullptr) {
    const std::optional<std::string> name =
        unpack_savegame(uploaded_pack(), std::getenv("UPLOAD_SAVES"));
    write_file(report, name.value_or("none"));
    return;
  }
  TempDir saves, outside;
  write_all(saves, old_savegame);
  const std::string script =
      "LD_PRELOAD=\"$1\" FILE_CALLS_LOG=\"$2/calls\" FAIL_RENAME_TO=/K.tim "
      "UPLOAD_REPORT=\"$2/report\" UPLOAD_SAVES=\"$3\" "
      "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 "
      "exec /proc/$PPID/exe "
      "--gtest_filter=SavegameUpload.AWriteThatFailsAfterItsCommitIsReportedAsWritten";
  const kovarn::testing::RunResult run =
      kovarn::testing::run_program("/bin/bash", outside.path(), {},
                                   {"-c", script, "upload", KOVARN_FILE_CALLS_LOG_PATH,
                                    outside.path().string(), saves.path().string()},
                                   60);
  ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_NE(read_file(outside / "calls").find("rename-failed "), std::string::npos)
      << read_file(outside / "calls");
  EXPECT_EQ(read_file(outside / "report"), "K");
  EXPECT_TRUE(fs::exists(saves / "K.commit"));  // committed, not yet all in place
  // The next read finishes putting it in place: the uploaded savegame, whole.
  const std::optional<std::array<std::string, 3>> read = read_savegame_files(saves / "K");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[0], "\r\nuploaded lamp\r\n");
  EXPECT_EQ((*read)[1], "40 $SHIP\r\n");
  EXPECT_EQ((*read)[2], " 20 \r\ntower\r\n 7 \r\n");
}

// A private savegame stays private when written anew.
TEST(SavegameFiles, ASavegameWrittenAgainKeepsItsFilesPermissions) {
  TempDir saves;
  write_all(saves, old_savegame);
  const fs::perms private_mode = fs::perms::owner_read | fs::perms::owner_write;
  for (const char* name : {"K.inv", "K.tim", "K.sav"}) fs::permissions(saves / name, private_mode);
  ASSERT_TRUE(unpack_savegame(uploaded_pack(), saves.path()));
  for (const char* name : {"K.inv", "K.tim", "K.sav"}) {
    EXPECT_EQ(fs::status(saves / name).permissions(), private_mode) << name;
  }
  EXPECT_EQ(read_file(saves / "K.inv"), "\r\nuploaded lamp\r\n");
}

TEST(SavegameFiles, RemovingASavegameRemovesItsMarkerAndScratchFiles) {
  TempDir saves;
  write_all(saves, old_savegame);
  for (const char* name : {"K.commit", "K.commit.tmp", "K.inv.tmp", "K.tim.tmp", "K.sav.tmp"}) {
    write_file(saves / name, "");
  }
  write_file(saves / "other.sav", "kept");
  remove_savegame_files(saves / "K");
  EXPECT_EQ(file_tree(saves.path()), (std::map<std::string, std::string>{{"other.sav", "kept"}}));
}

TEST(SavegameFiles, AWriteWithSomethingElseInAFilesPlaceWritesNothing) {
  TempDir saves, outside;
  write_file(outside / "target", "kept");
  write_all(saves, old_savegame);
  fs::remove(saves / "K.tim");
  fs::create_symlink(outside / "target", saves / "K.tim");
  const SavegameWrite written = write_savegame_files(saves / "K", {"a", "b", "c"});
  EXPECT_EQ(written.result.error, std::errc::file_exists);
  EXPECT_FALSE(written.committed);
  EXPECT_EQ(kovarn::testing::read_file(outside / "target"), "kept");
  EXPECT_EQ(kovarn::testing::read_file(saves / "K.inv"), "\r\nold\r\n");
}

TEST(SavegameFiles, ReadingFinishesAPendingSaveAndNeverFollowsALink) {
  TempDir saves, outside;
  write_all(saves, old_savegame);
  write_file(saves / "K.commit", "");
  write_file(saves / "K.tim.tmp", "30 BOMB\r\n");
  const std::optional<std::array<std::string, 3>> read = read_savegame_files(saves / "K");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read,
            (std::array<std::string, 3>{"\r\nold\r\n", "30 BOMB\r\n", " 1 \r\nhall\r\n 1 \r\n"}));
  EXPECT_FALSE(fs::exists(saves / "K.commit"));

  write_file(outside / "record", " 99 \r\nhall\r\n 1 \r\n");
  fs::remove(saves / "K.sav");
  fs::create_symlink(outside / "record", saves / "K.sav");
  EXPECT_EQ(read_savegame_files(saves / "K"), std::nullopt);
  EXPECT_EQ(pack_savegame(saves.path(), "K"), std::nullopt);
}

}  // namespace
}  // namespace kovarn
