// The game folder rule: names, entries, reading and listing.
#include "files/game_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace kovarn {

namespace fs = std::filesystem;

namespace {

bool is_control_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// True when path lies at or below folder; both are canonical.
bool lies_within(const fs::path& path, const fs::path& folder) {
  auto [folder_end, path_end] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  (void)path_end;
  return folder_end == folder.end();
}

EntryFault fault_of_error(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
    return EntryFault::missing;
  }
  if (error == std::errc::too_many_symbolic_link_levels) return EntryFault::link_loop;
  return EntryFault::unreadable;
}

// What a regular file's or other entry's stat says about it as a game file.
EntryFault fault_of_status(const struct stat& info, std::uintmax_t limit = game_file_size_limit) {
  if (S_ISDIR(info.st_mode)) return EntryFault::folder;
  if (!S_ISREG(info.st_mode)) return EntryFault::special_file;
  if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    return EntryFault::too_large;
  }
  return EntryFault::none;
}

// What a failed read of a file the rule allowed says about it now (it may have changed since).
EntryFault fault_of_read_error(const std::error_code& error) {
  if (error == not_a_regular_file()) return EntryFault::special_file;
  if (error == std::errc::is_a_directory) return EntryFault::folder;
  if (error == std::errc::file_too_large) return EntryFault::too_large;
  if (error == std::errc::too_many_symbolic_link_levels) return EntryFault::link_outside;
  return fault_of_error(error);
}

struct Resolved {
  fs::path target;  // canonical, inside the folder, when fault is none
  EntryFault fault = EntryFault::none;
  std::error_code error;
};

// Where relative leads inside the canonical folder root, following links only as far as needed
// to see where they lead (realpath looks at entries, it opens none).
Resolved resolve(const fs::path& root, const fs::path& relative,
                 std::uintmax_t limit = game_file_size_limit) {
  const fs::path joined = root / relative;
  std::error_code error;
  fs::path target = fs::canonical(joined, error);
  if (error) {
    EntryFault fault = fault_of_error(error);
    if (fault == EntryFault::missing) {
      // A dangling link still says where it leads: outside the folder is its own fault.
      std::error_code link_error;
      const fs::path leads_to = fs::read_symlink(joined, link_error);
      if (!link_error) {
        const fs::path place = (joined.parent_path() / leads_to).lexically_normal();
        if (!lies_within(place, root)) fault = EntryFault::link_outside;
      }
    }
    return {{}, fault, error};
  }
  if (!lies_within(target, root)) return {{}, EntryFault::link_outside, {}};
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    const std::error_code stat_error(errno, std::generic_category());
    return {{}, fault_of_error(stat_error), stat_error};
  }
  return {target, fault_of_status(info, limit), {}};
}

// Most game files are plain files reached through no link at all: lstat along the relative
// path's parts settles those without resolving the whole path (each resolution reads every
// part's link, which in the web page's file system costs an exception per part). nullopt when a
// part is a link or cannot be looked at, for the full resolution to say what stands there.
std::optional<GameFilePlace> find_plain_file(const fs::path& game_folder, const fs::path& relative,
                                             std::uintmax_t limit) {
  if (relative.empty()) return std::nullopt;
  fs::path path = game_folder.empty() ? fs::path(".") : game_folder;
  struct stat info {};
  for (const fs::path& part : relative) {
    path /= part;
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return std::nullopt;
  }
  const EntryFault fault = fault_of_status(info, limit);
  if (fault != EntryFault::none) path.clear();
  return GameFilePlace{std::move(path), fault, {}};
}

std::optional<fs::path> canonical_folder(const fs::path& game_folder, std::error_code& error) {
  fs::path root = fs::canonical(game_folder.empty() ? fs::path(".") : game_folder, error);
  if (error) return std::nullopt;
  return root;
}

void list_folder(const fs::path& root, const fs::path& folder, const fs::path& relative_folder,
                 std::vector<GameEntry>& entries, std::error_code& error) {
  fs::directory_iterator it(folder, error);
  if (error) return;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return;
    const fs::path relative = relative_folder / it->path().filename();
    GameEntry entry{relative, EntryFault::none};
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) {
      entry.fault = EntryFault::unreadable;
    } else if (S_ISLNK(info.st_mode)) {
      entry.fault = resolve(root, relative).fault;
    } else {
      entry.fault = fault_of_status(info);
    }
    if (entry.fault == EntryFault::none && !is_game_name(relative.generic_string())) {
      entry.fault = EntryFault::bad_name;
    }
    const bool descend = S_ISDIR(info.st_mode);
    const std::size_t index = entries.size();
    entries.push_back(std::move(entry));
    if (descend) {
      std::error_code inner;
      list_folder(root, it->path(), relative, entries, inner);
      if (inner) entries[index].fault = EntryFault::unreadable;
    }
  }
}

}  // namespace

bool is_game_name(std::string_view name) {
  if (name.starts_with('/')) return false;
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return is_control_byte(c) || c == '\\' || c == ':'; })) {
    return false;
  }
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string describe(EntryFault fault) {
  switch (fault) {
    case EntryFault::none:
      return "a file that can be read";
    case EntryFault::missing:
      return "no such file";
    case EntryFault::link_outside:
      return "a link to a place outside the game folder";
    case EntryFault::link_loop:
      return "a link that leads round in a loop";
    case EntryFault::special_file:
      return "a FIFO, device or socket";
    case EntryFault::folder:
      return "a folder";
    case EntryFault::too_large:
      return "a file over the limit of " + std::to_string(game_file_size_limit / (1024 * 1024)) +
             " MB";
    case EntryFault::bad_name:
      return "a name that cannot be used (a line break, \\, :, a control byte, a .. part or a "
             "leading /)";
    case EntryFault::unreadable:
      return "a file that cannot be read";
  }
  return "a file that cannot be read";
}

EntryFault game_entry_fault(const fs::path& game_folder, const fs::path& relative) {
  return find_game_file(game_folder, relative).fault;
}

GameFilePlace find_game_file(const fs::path& game_folder, const fs::path& relative,
                             std::uintmax_t limit) {
  if (!is_game_name(relative.generic_string())) return {{}, EntryFault::bad_name, {}};
  if (std::optional<GameFilePlace> plain = find_plain_file(game_folder, relative, limit)) {
    return *std::move(plain);
  }
  std::error_code error;
  const std::optional<fs::path> root = canonical_folder(game_folder, error);
  if (!root) return {{}, fault_of_error(error), error};
  Resolved resolved = resolve(*root, relative, limit);
  if (resolved.fault != EntryFault::none) resolved.target.clear();
  return {std::move(resolved.target), resolved.fault, resolved.error};
}

bool is_plain_game_file(const fs::path& game_folder, const fs::path& relative) {
  if (!is_game_name(relative.generic_string())) return false;
  const std::optional<GameFilePlace> plain =
      find_plain_file(game_folder, relative, game_file_size_limit);
  return plain && plain->fault == EntryFault::none;
}

GameFileRead read_game_file(const fs::path& game_folder, const fs::path& relative,
                            std::uintmax_t limit) {
  const GameFilePlace place = find_game_file(game_folder, relative, limit);
  if (!place) return {std::nullopt, place.fault, place.error};
  // No part of the target's path within the folder was a link; one put at its last part since
  // is refused.
  WholeFile read = read_whole_file(place.path, ScriptFile::Links::refused, limit);
  if (read) return {std::move(read.bytes), EntryFault::none, {}};
  return {std::nullopt, fault_of_read_error(read.error), read.error};
}

GameFolderListing list_game_folder(const fs::path& game_folder) {
  GameFolderListing listing;
  const std::optional<fs::path> root = canonical_folder(game_folder, listing.error);
  if (!root) return listing;
  list_folder(*root, *root, {}, listing.entries, listing.error);
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const GameEntry& a, const GameEntry& b) { return a.relative < b.relative; });
  return listing;
}

}  // namespace kovarn
