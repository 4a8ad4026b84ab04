// A savegame's files on disk and the one way they are written: NAME.inv, NAME.tim and NAME.sav
// in a saves folder, replaced together so that after a crash at any point the whole old
// savegame or the whole new one is found. Every writer of a savegame (SAVE, the web page's
// automatic savegame and its upload of a savegame from another browser) goes through
// write_savegame_files; every reader through read_savegame_files.
//
// The commit scheme, with base = the saves folder / NAME:
//   1. a save left pending by a crash is finished first (below), so its marker never outlives
//      the new save and its stale scratch files never overwrite the new files;
//   2. the three new files are written completely under scratch names (NAME.inv.tmp, ...), each
//      with the permissions of the file it replaces, and each flushed to the disk before
//      anything is renamed;
//   3. an empty commit marker NAME.commit is written, flushed, renamed into place and the folder
//      flushed: from here on the new savegame is the one that counts;
//   4. the three scratch files are renamed over the old files and the folder flushed;
//   5. the marker is removed.
// Finishing a pending save (a marker found) does step 4 for whatever scratch file is still
// there, then step 5. Scratch files without a marker are a save that never committed: they
// are ignored, and the next save replaces them. A file of the savegame that exists but is no
// regular file (a planted link) is never written through or read.
//
// A folder flush that the file system refuses outright (it cannot flush folders) counts as done
// (see flush_folder). One save, read or finish runs at a time in a saves folder: each holds an
// flock on the folder, so two programs sharing a game folder never mix their savegames.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_writes.h"

namespace kovarn {

// The suffixes of a savegame's three files, in the order their contents are given: the
// inventory copy, the timer copy, the record.
inline constexpr std::array<std::string_view, 3> savegame_suffixes = {".inv", ".tim", ".sav"};
// The commit marker's suffix, and the suffix of every scratch file (after the file's own).
inline constexpr std::string_view savegame_marker_suffix = ".commit";
inline constexpr std::string_view savegame_scratch_suffix = ".tmp";

// The files of the savegame at base (the saves folder / NAME).
struct SavegameFiles {
  explicit SavegameFiles(const std::filesystem::path& base);
  std::filesystem::path folder;
  std::array<std::filesystem::path, 3> files;      // in savegame_suffixes' order
  std::array<std::filesystem::path, 3> scratches;  // each file + ".tmp"
  std::filesystem::path marker;                    // base + ".commit"
  std::filesystem::path marker_scratch;            // base + ".commit.tmp"
};

// How a save went. On failure, committed tells which savegame a LOAD finds afterwards: false,
// the old one, whole; true, the new one, which the next LOAD or save of it puts in place (the
// failure came after the commit marker was in place, while renaming).
struct SavegameWrite {
  FileResult result;
  bool committed = false;
  explicit operator bool() const { return static_cast<bool>(result); }
};

// Writes the savegame at base holding contents (in savegame_suffixes' order) by the scheme.
SavegameWrite write_savegame_files(const std::filesystem::path& base,
                                   const std::array<std::string, 3>& contents);

// Finishes a save of base left pending by a crash; succeeds at once when none is pending.
FileResult finish_pending_save(const std::filesystem::path& base);

// The bytes of the savegame's three files (in savegame_suffixes' order), read after a pending
// save is finished and while no other save of the folder runs, so they are one savegame. Each
// must be a regular file (never read through a link) within game_file_size_limit; nullopt
// when one is missing or cannot be read.
std::optional<std::array<std::string, 3>> read_savegame_files(const std::filesystem::path& base);

// Removes every file of the savegame at base: its marker first (so a pending save is dropped,
// never finished half), then the scratch files, then the three files.
void remove_savegame_files(const std::filesystem::path& base);

}  // namespace kovarn
