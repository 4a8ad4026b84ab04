// The game folder rule: usable names, what stands at a path, reading a game file and listing a
// folder, on real folders with links, FIFOs and big sparse files.
#include "files/game_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;
using namespace std::string_literals;

// A part that is exactly ".." is refused wherever it stands, even in "a/..", which would stay
// inside the folder. Dots within a longer part, as in "a..b" or "..a", are allowed, and so is a
// leading "./".
TEST(GameName, RefusesWhatCannotBeUsedOrPublished) {
  // The `s` suffix on "nul\0byte" keeps the NUL and what follows it. As a plain literal the string
  // would end at "nul", which is a usable name.
  const std::pair<std::string, bool> cases[] = {
      {"hall", true},       {"rooms/hall.rm", true}, {"Great Hall 2", true},
      {"caf\xe9", true},  // code page 437 bytes are names like any other
      {"a..b", true},       {"..a", true},           {"./hall", true},
      {"..", false},        {"../outside", false},   {"rooms/../../outside.rm", false},
      {"a/..", false},      {"/etc/passwd", false},  {"a\\b", false},
      {"c:hall", false},    {"two\nlines", false},   {"two\rlines", false},
      {"tab\there", false}, {"nul\0byte"s, false},   {"del\x7f", false},
  };
  for (const auto& [name, usable] : cases) {
    // Some of these names hold control bytes, which PrintToString escapes so that a failure
    // message stays readable.
    EXPECT_EQ(is_game_name(name), usable) << ::testing::PrintToString(name);
  }
}

TEST(GameEntryFault, DescribesEachFaultInItsOwnWords) {
  const EntryFault faults[] = {
      EntryFault::none,      EntryFault::missing,      EntryFault::link_outside,
      EntryFault::link_loop, EntryFault::special_file, EntryFault::folder,
      EntryFault::too_large, EntryFault::bad_name,     EntryFault::unreadable};
  // A set drops duplicates, so it is as large as the list only if no two faults share their
  // wording. A fault added to the enum must be added to the list by hand to be covered.
  std::set<std::string> words;
  for (const EntryFault fault : faults) words.insert(describe(fault));
  EXPECT_EQ(words.size(), std::size(faults));
  EXPECT_EQ(describe(EntryFault::link_outside), "a link to a place outside the game folder");
  EXPECT_EQ(describe(EntryFault::special_file), "a FIFO, device or socket");
  EXPECT_EQ(describe(EntryFault::too_large), "a file over the limit of 16 MB");
}

// A game folder holding one of every kind of entry, and a folder beside it with a secret.
class HostileFolder : public ::testing::Test {
 protected:
  // Runs anew for each test with a fresh fixture, so a test may add files of its own without
  // disturbing the others.
  void SetUp() override {
    fs::create_directories(game_ / "rooms");
    fs::create_directories(game_ / "gfx");
    write_file(game_ / "rooms/hall.rm", "The hall.\r\n");
    write_file(outside_ / "secret", "root:x:0:0\n");
    fs::create_directories(outside_ / "pictures");
    write_file(outside_ / "pictures/s.gfx", "outside picture");
    // A link's relative target is resolved from the folder holding the link, so "hall.rm" here
    // means rooms/hall.rm.
    fs::create_symlink("hall.rm", game_ / "rooms/alias.rm");
    // The target climbs out of gfx but stays in the game folder. ".." is refused in a name that is
    // asked for, yet allowed in a link as long as the link ends inside.
    fs::create_symlink("../rooms/hall.rm", game_ / "gfx/up.gfx");
    fs::create_symlink(outside_ / "secret", game_ / "rooms/passwd.rm");
    // From rooms, the first ".." is the game folder and the second its parent, where the other
    // temporary folder stands too. This reaches the same file as the absolute link above.
    fs::create_symlink("../../" + outside_.path().filename().string() + "/secret",
                       game_ / "rooms/relative.rm");
    // This target is both outside and absent. Being outside has to win, so the fault is
    // link_outside and not missing.
    fs::create_symlink(outside_ / "gone", game_ / "rooms/dangling_out.rm");
    fs::create_symlink("nothing.rm", game_ / "rooms/dangling_in.rm");
    fs::create_symlink("loop_b.rm", game_ / "rooms/loop_a.rm");
    fs::create_symlink("loop_a.rm", game_ / "rooms/loop_b.rm");
    // Here a folder on the way is the link, so a check of the last part of the path alone would
    // miss that linked/s.gfx lies outside.
    fs::create_symlink(outside_ / "pictures", game_ / "linked");
    fs::create_symlink("gfx", game_ / "inner");
    ASSERT_EQ(::mkfifo((game_ / "rooms/fifo.rm").c_str(), 0600), 0);
    fs::create_directories(game_ / "rooms/folder.rm");
    write_file(game_ / "rooms/big.rm", "");
    // Growing an empty file sets its size without writing the bytes. One byte over the limit must
    // be refused, while limit.rm below, at exactly the limit, must pass.
    fs::resize_file(game_ / "rooms/big.rm", game_file_size_limit + 1);
    write_file(game_ / "rooms/limit.rm", "");
    fs::resize_file(game_ / "rooms/limit.rm", game_file_size_limit);
    // The file system accepts the colon but the name rule does not, so a file that does exist is
    // still reported as bad_name.
    write_file(game_ / "rooms/a:b.rm", "named badly");
  }

  TempDir game_;
  TempDir outside_;
};

TEST_F(HostileFolder, TellsWhatStandsAtEachPath) {
  // "inner/up.gfx" passes two links, inner to gfx and then up.gfx to rooms/hall.rm, and stays
  // inside throughout. "rooms/hall.rm/x" uses a file as a folder, which counts as missing.
  const std::pair<std::string, EntryFault> cases[] = {
      {"rooms/hall.rm", EntryFault::none},
      {"rooms/alias.rm", EntryFault::none},
      {"gfx/up.gfx", EntryFault::none},
      {"inner/up.gfx", EntryFault::none},
      {"rooms/limit.rm", EntryFault::none},
      {"rooms/none.rm", EntryFault::missing},
      {"rooms/hall.rm/x", EntryFault::missing},
      {"rooms/dangling_in.rm", EntryFault::missing},
      {"rooms/passwd.rm", EntryFault::link_outside},
      {"rooms/relative.rm", EntryFault::link_outside},
      {"rooms/dangling_out.rm", EntryFault::link_outside},
      {"linked/s.gfx", EntryFault::link_outside},
      {"rooms/loop_a.rm", EntryFault::link_loop},
      {"rooms/fifo.rm", EntryFault::special_file},
      {"rooms/folder.rm", EntryFault::folder},
      {"rooms", EntryFault::folder},
      {"rooms/big.rm", EntryFault::too_large},
      {"rooms/../../" + outside_.path().filename().string() + "/secret", EntryFault::bad_name},
      {"/etc/passwd", EntryFault::bad_name},
      {"rooms/a:b.rm", EntryFault::bad_name},
  };
  for (const auto& [relative, fault] : cases) {
    EXPECT_EQ(game_entry_fault(game_.path(), relative), fault) << relative;
  }
}

TEST_F(HostileFolder, ReadsOnlyWhatTheRuleAllows) {
  const GameFileRead hall = read_game_file(game_.path(), "rooms/hall.rm");
  ASSERT_TRUE(hall);
  EXPECT_EQ(*hall.bytes, "The hall.\r\n");
  // A link inside the folder gives its target's bytes.
  const GameFileRead up = read_game_file(game_.path(), "gfx/up.gfx");
  ASSERT_TRUE(up);
  EXPECT_EQ(*up.bytes, "The hall.\r\n");

  const std::pair<std::string, EntryFault> refused[] = {
      {"rooms/passwd.rm", EntryFault::link_outside}, {"linked/s.gfx", EntryFault::link_outside},
      {"rooms/fifo.rm", EntryFault::special_file},  // returns at once: no open waits on it
      {"rooms/folder.rm", EntryFault::folder},       {"rooms/big.rm", EntryFault::too_large},
      {"rooms/none.rm", EntryFault::missing},        {"../secret", EntryFault::bad_name},
  };
  for (const auto& [relative, fault] : refused) {
    const GameFileRead read = read_game_file(game_.path(), relative);
    EXPECT_FALSE(read) << relative;
    // The fault must be the same one game_entry_fault gives for the path, so that a check and a
    // read never disagree about these entries.
    EXPECT_EQ(read.fault, fault) << relative;
  }
  EXPECT_EQ(read_file(outside_ / "secret"), "root:x:0:0\n");
}

TEST_F(HostileFolder, AMissingFileCarriesTheSystemsReason) {
  const GameFileRead read = read_game_file(game_.path(), "rooms/none.rm");
  EXPECT_EQ(read.error, std::errc::no_such_file_or_directory);
}

TEST_F(HostileFolder, NeverReadsMoreThanTheLimit) {
  write_file(game_ / "rooms/ten.rm", "0123456789");
  // The limit is inclusive: ten bytes pass a limit of 10 and fail one of 9.
  EXPECT_TRUE(read_game_file(game_.path(), "rooms/ten.rm", 10));
  const GameFileRead over = read_game_file(game_.path(), "rooms/ten.rm", 9);
  EXPECT_FALSE(over);
  EXPECT_EQ(over.fault, EntryFault::too_large);
}

TEST_F(HostileFolder, WorksFromTheCurrentFolderAndThroughALinkedGameFolder) {
  TempDir links;
  // The game folder may itself be reached through a link. Inside and outside are then judged from
  // the folder it leads to, or hall.rm would wrongly count as outside.
  fs::create_symlink(game_.path(), links / "game");
  EXPECT_EQ(game_entry_fault(links / "game", "rooms/hall.rm"), EntryFault::none);
  EXPECT_EQ(game_entry_fault(links / "game", "rooms/passwd.rm"), EntryFault::link_outside);
  // The game folder as the current folder, in a child process, so the test's own folder stays.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves by _exit, which skips the exit handlers and stream buffers copied from the
    // test process, so nothing is run or printed twice.
    if (chdir(game_.path().c_str()) != 0) _exit(126);
    // An empty game folder path and "." both have to mean the current folder.
    const EntryFault alias = game_entry_fault("", "rooms/alias.rm");
    const EntryFault passwd = game_entry_fault(".", "rooms/passwd.rm");
    // Packs both faults into one exit status: values 1 and 2 would give 12, which the parent
    // splits into 12 / 10 = 1 and 12 % 10 = 2. This holds while each value is below 10, and the
    // whole must fit the 8 bits an exit status keeps.
    _exit(static_cast<int>(alias) * 10 + static_cast<int>(passwd));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only for a child that exited by itself, so one killed by a signal
  // has to be ruled out first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) / 10, static_cast<int>(EntryFault::none));
  EXPECT_EQ(WEXITSTATUS(status) % 10, static_cast<int>(EntryFault::link_outside));
}

TEST_F(HostileFolder, ListsEveryEntryWithItsFaultWithoutFollowingLinksOut) {
  const GameFolderListing listing = list_game_folder(game_.path());
  ASSERT_FALSE(listing.error);
  std::vector<std::pair<std::string, EntryFault>> found;
  for (const GameEntry& entry : listing.entries) {
    found.emplace_back(entry.relative.generic_string(), entry.fault);
  }
  // Compared without sorting, so the listing itself must come ordered by path. Neither linked
  // folder is entered: "linked" leads outside, and the contents of "inner" already appear under
  // gfx. For a plain folder, EntryFault::folder just tells its kind.
  const std::vector<std::pair<std::string, EntryFault>> expected = {
      {"gfx", EntryFault::folder},
      {"gfx/up.gfx", EntryFault::none},
      {"inner", EntryFault::folder},
      {"linked", EntryFault::link_outside},
      {"rooms", EntryFault::folder},
      {"rooms/a:b.rm", EntryFault::bad_name},
      {"rooms/alias.rm", EntryFault::none},
      {"rooms/big.rm", EntryFault::too_large},
      {"rooms/dangling_in.rm", EntryFault::missing},
      {"rooms/dangling_out.rm", EntryFault::link_outside},
      {"rooms/fifo.rm", EntryFault::special_file},
      {"rooms/folder.rm", EntryFault::folder},
      {"rooms/hall.rm", EntryFault::none},
      {"rooms/limit.rm", EntryFault::none},
      {"rooms/loop_a.rm", EntryFault::link_loop},
      {"rooms/loop_b.rm", EntryFault::link_loop},
      {"rooms/passwd.rm", EntryFault::link_outside},
      {"rooms/relative.rm", EntryFault::link_outside},
  };
  EXPECT_EQ(found, expected);
}

TEST(GameFolderListing, SaysWhenTheFolderCannotBeListed) {
  TempDir dir;
  const GameFolderListing listing = list_game_folder(dir / "absent");
  // An error is what tells a folder that cannot be listed from an empty one, as both give no
  // entries.
  EXPECT_TRUE(listing.error);
  EXPECT_TRUE(listing.entries.empty());
}

}  // namespace
}  // namespace kovarn
