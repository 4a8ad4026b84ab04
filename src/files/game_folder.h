// What a game folder may hold, in one place, for every program that reads a game: which names
// can be used and published, which entries may be read (links that stay inside the folder to a
// regular file in it; never a link out of it, never a FIFO, device or socket, never a file over
// the size limit), reading a game file by that rule without ever blocking, and listing a game
// folder with each entry's fault. A game folder arrives from anywhere (a downloaded template, a
// shared folder), so nothing in it is trusted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/script_file.h"
#include "files/whole_file.h"

namespace kovarn {

// The largest game file (the header, act.vor, a room, a picture) any tool reads: far above any
// real game's, low enough that reading one whole is harmless.
inline constexpr std::uintmax_t game_file_size_limit = 16 * 1024 * 1024;

// True for a room, picture, timer or file name (or a path of such names below the game folder)
// that can be used and published: no line break, `\`, `:` or other control byte, no `..` part,
// no leading `/`.
bool is_game_name(std::string_view name);

// Why an entry of a game folder cannot be read as a game file.
enum class EntryFault {
  none,          // a regular file (or a link inside the folder to one), within the limit
  missing,       // nothing there (a dangling link included)
  link_outside,  // a link, or a path through one, to a place outside the game folder
  link_loop,     // links that lead round in a loop
  special_file,  // a FIFO, device or socket
  folder,        // a folder where a file is wanted
  too_large,     // over game_file_size_limit
  bad_name,      // refused by is_game_name
  unreadable,    // the system refuses to look at it or read it (permissions, a read error)
};

// Words for a message, such as "a link to a place outside the game folder".
std::string describe(EntryFault fault);

// What stands at relative (a path inside game_folder) as a game file. A link inside the folder
// to a regular file inside it counts as that file; a link leading outside is never followed
// further than to see where it leads; nothing is opened, so nothing can block. A bad name is
// refused before the folder is looked at.
EntryFault game_entry_fault(const std::filesystem::path& game_folder,
                            const std::filesystem::path& relative);

// A game file's bytes, or why there are none: fault says what stands in the way and error the
// system's reason where there is one (a read error, a refused open).
struct GameFileRead {
  std::optional<std::string> bytes;
  EntryFault fault = EntryFault::none;
  std::error_code error;
  explicit operator bool() const { return bytes.has_value(); }
};

// Reads the game file at relative inside game_folder by the rule of game_entry_fault: opened
// without following a link and without waiting (a FIFO put in its place in the meantime cannot
// block it), never more than limit bytes read (a file growing past it is too_large).
GameFileRead read_game_file(const std::filesystem::path& game_folder,
                            const std::filesystem::path& relative,
                            std::uintmax_t limit = game_file_size_limit);

// Where the game file at relative is to be opened, found by the rule of game_entry_fault: its
// canonical path inside the folder (no link in it, so it is opened without following one), or
// the fault that refuses it (path empty).
struct GameFilePlace {
  std::filesystem::path path;
  EntryFault fault = EntryFault::none;
  std::error_code error;
  explicit operator bool() const { return fault == EntryFault::none; }
};
GameFilePlace find_game_file(const std::filesystem::path& game_folder,
                             const std::filesystem::path& relative,
                             std::uintmax_t limit = game_file_size_limit);

// True when relative names a regular file within the limit that stands in game_folder itself,
// reached through no link at any part of its path: a file a tool may rewrite in place without
// writing through a link or replacing one.
bool is_plain_game_file(const std::filesystem::path& game_folder,
                        const std::filesystem::path& relative);

// One entry found in a game folder: its path relative to the folder and what stands there
// (folder for a folder, none for a file that can be read).
struct GameEntry {
  std::filesystem::path relative;
  EntryFault fault = EntryFault::none;
};

// Every entry below game_folder, in name order, with its fault. Folders are descended, links are
// not (a link is listed with the fault of what it leads to), special files are never opened.
// error is set when the game folder itself cannot be listed; an entry that cannot be looked at
// is listed as unreadable.
struct GameFolderListing {
  std::vector<GameEntry> entries;
  std::error_code error;
};
GameFolderListing list_game_folder(const std::filesystem::path& game_folder);

}  // namespace kovarn
