// The disk, memory and overlay file stores.
#include "files/file_store.h"

#include "files/folders.h"
#include "files/game_folder.h"

#include <utility>

namespace kovarn {

namespace fs = std::filesystem;

namespace {

// Puts three kinds of storage behind one interface for reading, stamping and changing files. The
// disk kind forwards to the file functions. The memory kind looks in its own map first and then in
// an optional shared one, which it never changes in place; a removal mark in its own map hides a
// shared file. The overlay kind sends a read to the real place only when nothing stands at the
// played path, and hands its writes to the disk store with their paths unchanged.
class DiskStore : public FileStore {
 public:
  std::optional<ScriptFile> open_script(const fs::path& path, ScriptFile::Links links) override {
    return ScriptFile::open(path, links);
  }
  std::optional<FileStamp> stamp(const fs::path& path) override { return file_stamp(path); }
  fs::path game_file_place(const fs::path& game_folder, std::string_view relative) override {
    return find_game_file(game_folder, relative, no_size_limit).path;
  }
  FileResult replace(const fs::path& path, const fs::path& scratch, std::string_view content,
                     Durability durability) override {
    return replace_file(path, scratch, content, durability);
  }
  FileResult append(const fs::path& path, std::string_view text) override {
    return append_to_file(path, text);
  }
  FileResult remove(const fs::path& path) override { return remove_file(path); }
};

}  // namespace

std::optional<ScriptFile> FileStore::open_game_script(const fs::path& game_folder,
                                                      std::string_view relative) {
  const fs::path place = game_file_place(game_folder, relative);
  // An empty place means no file, so it must not reach open_script. Links are refused here,
  // whereas open_script follows them by default.
  if (place.empty()) return std::nullopt;
  return open_script(place, ScriptFile::Links::refused);
}

FileStore& disk_store() {
  static DiskStore store;
  return store;
}

void MemoryStore::put(const fs::path& path, std::string bytes) {
  // The whole entry is replaced, so a removal mark goes too. The new version number makes the
  // stamp differ even when the new bytes have the old length.
  files_[path.string()] = File{std::move(bytes), ++versions_, false};
}

void MemoryStore::share() {
  // Builds a new map from a copy of the old shared one, so stores that still hold the old map see
  // no change.
  auto shared = std::make_shared<Files>(shared_ ? *shared_ : Files{});
  for (auto& [path, file] : files_) {
    if (file.removed) {
      shared->erase(path);
    } else {
      (*shared)[path] = std::move(file);
    }
  }
  // The entries' bytes were moved out above; left here, they would be found before the shared ones
  // and read as wrong content.
  files_.clear();
  shared_ = std::move(shared);
}

const MemoryStore::File* MemoryStore::lookup_key(std::string_view key) const {
  const auto found = files_.find(key);
  // A removed entry ends the search here; going on to the shared map would bring the file back.
  if (found != files_.end()) return found->second.removed ? nullptr : &found->second;
  if (!shared_) return nullptr;
  const auto in_shared = shared_->find(key);
  return in_shared == shared_->end() ? nullptr : &in_shared->second;
}

const std::string* MemoryStore::find(const fs::path& path) const {
  const File* file = lookup(path);
  // The pointer leads into a map entry, so a later change to this store can alter or end what it
  // points to.
  return file == nullptr ? nullptr : &file->bytes;
}

std::optional<ScriptFile> MemoryStore::open_script(const fs::path& path, ScriptFile::Links) {
  const std::string* bytes = find(path);
  if (bytes == nullptr) return std::nullopt;
  return ScriptFile::from_text(*bytes);
}

// The files were put in by the rule when the game was read into memory; a name the rule refuses
// is still refused here, as on disk.
std::string MemoryStore::game_file_key(const fs::path& game_folder, std::string_view relative) {
  std::string key = game_folder.native();
  // Keys are compared as plain text, so the slash is added only where it is missing: "GAME" and
  // "GAME/" with "inv" both give "GAME/inv".
  if (!key.empty() && key.back() != '/') key += '/';
  key += relative;
  return key;
}

fs::path MemoryStore::game_file_place(const fs::path& game_folder, std::string_view relative) {
  if (!is_game_name(relative)) return {};
  std::string place = game_file_key(game_folder, relative);
  if (lookup_key(place) == nullptr) return {};
  return fs::path(std::move(place));
}

// One lookup replaces the base's resolve and open, with no path object built for the result.
std::optional<ScriptFile> MemoryStore::open_game_script(const fs::path& game_folder,
                                                        std::string_view relative) {
  if (!is_game_name(relative)) return std::nullopt;
  const File* file = lookup_key(game_file_key(game_folder, relative));
  if (file == nullptr) return std::nullopt;
  return ScriptFile::from_text(file->bytes);
}

std::optional<FileStamp> MemoryStore::stamp(const fs::path& path) {
  const File* file = lookup(path);
  if (file == nullptr) return std::nullopt;
  FileStamp stamp;
  stamp.size = file->bytes.size();
  // This is the store's change counter, not a time; the stamp's other fields keep their defaults.
  stamp.modified_ns = static_cast<std::int64_t>(file->version);
  return stamp;
}

// The store's own file at path, made from the shared one when there is one.
MemoryStore::File& MemoryStore::file_at(const fs::path& path) {
  const auto found = files_.find(path.native());
  if (found != files_.end()) {
    // A removed entry has empty bytes, so an append to it starts a new file and does not revive
    // the shared content.
    found->second.removed = false;
    return found->second;
  }
  // The shared file must be looked up before files_[...] adds an empty entry, which the lookup
  // would find instead.
  const File* shared = lookup(path);
  File& file = files_[path.native()];
  if (shared != nullptr) file.bytes = shared->bytes;
  return file;
}

FileResult MemoryStore::replace(const fs::path& path, const fs::path&, std::string_view content,
                                Durability) {
  File& file = file_at(path);
  file.bytes.assign(content);
  file.version = ++versions_;
  return {};
}

FileResult MemoryStore::append(const fs::path& path, std::string_view text) {
  File& file = file_at(path);
  file.bytes.append(text);
  file.version = ++versions_;
  return {};
}

FileResult MemoryStore::remove(const fs::path& path) {
  if (lookup(path) == nullptr) {
    return {std::make_error_code(std::errc::no_such_file_or_directory)};
  }
  // The shared map cannot be changed, so its file is hidden by a mark. Merely erasing this store's
  // changed copy would uncover the shared one again.
  if (shared_ && shared_->count(path.native()) != 0) {
    File& file = files_[path.native()];
    file = File{{}, ++versions_, true};
  } else {
    files_.erase(path.native());
  }
  return {};
}

void OverlayStore::read_in_place(const fs::path& played, fs::path real) {
  // Normalised once here, since read_path compares names part by part: "root/./GAME" is kept as
  // "root/GAME".
  places_.emplace_back(played.lexically_normal(), std::move(real));
}

fs::path OverlayStore::read_path(const fs::path& path) const {
  if (entry_exists(path)) return path;
  const fs::path normal = path.lexically_normal();
  for (const auto& [played, real] : places_) {
    const fs::path relative = normal.lexically_relative(played);
    // With "root/GAME" played, "root/GAME/inv" gives "inv" and matches, while "root/other" gives
    // "../other" and lies outside. The first matching place in the order added wins.
    if (relative.empty() || *relative.begin() == "..") continue;
    // "." means path is the played place itself; joining it on would give "file/.", which cannot
    // be opened when the place is a single file.
    return relative == "." ? real : real / relative;
  }
  return path;
}

std::optional<ScriptFile> OverlayStore::open_script(const fs::path& path, ScriptFile::Links links) {
  return ScriptFile::open(read_path(path), links);
}

// A game file read in place is read by the rule within the real game folder; one the scratch
// side holds, within the played folder.
fs::path OverlayStore::game_file_place(const fs::path& game_folder, std::string_view relative) {
  if (!is_game_name(relative)) return {};
  if (!entry_exists(game_folder / relative)) {
    const fs::path normal = folder_path(game_folder);
    for (const auto& [played, real] : places_) {
      if (normal == folder_path(played)) return find_game_file(real, relative, no_size_limit).path;
    }
  }
  return find_game_file(game_folder, relative, no_size_limit).path;
}

std::optional<FileStamp> OverlayStore::stamp(const fs::path& path) {
  // Once a scratch file appears at path, the stamp is taken from it and no longer from the real
  // file.
  return file_stamp(read_path(path));
}

// Writes land where they are asked to, in the scratch folder: as on disk.
FileResult OverlayStore::replace(const fs::path& path, const fs::path& scratch,
                                 std::string_view content, Durability durability) {
  return disk_store().replace(path, scratch, content, durability);
}

FileResult OverlayStore::append(const fs::path& path, std::string_view text) {
  return disk_store().append(path, text);
}

FileResult OverlayStore::remove(const fs::path& path) {
  // A file found only at its real place is not at this path, so removing it fails and the real one
  // stays.
  return disk_store().remove(path);
}

}  // namespace kovarn
