// The savegame's files and their commit scheme.
#include "files/savegame_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "files/game_folder.h"
#include "files/whole_file.h"

namespace kovarn {

namespace {

std::filesystem::path with_suffix(const std::filesystem::path& base, std::string_view suffix) {
  std::filesystem::path path = base;
  path += suffix;
  return path;
}

// Holds an flock on a saves folder while it lives, so saves of one folder run one at a time. A
// folder that cannot be opened or locked is used unlocked: the writes then fail, or succeed,
// on their own.
class SavesFolderLock {
 public:
  explicit SavesFolderLock(const std::filesystem::path& folder)
      : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~SavesFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
  }
  SavesFolderLock(const SavesFolderLock&) = delete;
  SavesFolderLock& operator=(const SavesFolderLock&) = delete;

 private:
  int fd_;
};

// Only what a save of ours leaves counts: a regular file, never a link planted in its place.
bool is_file(const std::filesystem::path& path) {
  return entry_exists(path) && is_regular_or_missing(path);
}

// Steps 4 and 5 of a save whose marker is in place; the folder's lock is held.
FileResult finish_locked(const SavegameFiles& save) {
  if (!is_file(save.marker)) return {};
  for (std::size_t i = 0; i < save.files.size(); ++i) {
    if (!is_file(save.scratches[i])) continue;
    if (FileResult renamed = rename_file(save.scratches[i], save.files[i]); !renamed) {
      return renamed;
    }
  }
  if (FileResult flushed = flush_folder(save.folder); !flushed) return flushed;
  remove_file(save.marker);
  return {};
}

// Steps 2 and 3; on failure everything they wrote is removed again, the old savegame whole.
FileResult write_and_commit(const SavegameFiles& save, const std::array<std::string, 3>& contents) {
  for (const std::filesystem::path& file : save.files) {
    // Something that is no savegame file stands in a file's place.
    if (!is_regular_or_missing(file)) return {std::make_error_code(std::errc::file_exists)};
  }
  FileResult result;
  for (std::size_t i = 0; result && i < save.files.size(); ++i) {
    result =
        write_new_file_like(save.scratches[i], contents[i], Durability::flushed, save.files[i]);
  }
  if (result) result = write_new_file(save.marker_scratch, "", Durability::flushed);
  if (result) result = rename_file(save.marker_scratch, save.marker);
  if (result) result = flush_folder(save.folder);
  if (!result) {
    // The marker goes first: without it the scratch files are a save that never committed.
    remove_file(save.marker);
    remove_file(save.marker_scratch);
    for (const std::filesystem::path& scratch : save.scratches) remove_file(scratch);
  }
  return result;
}

}  // namespace

SavegameFiles::SavegameFiles(const std::filesystem::path& base)
    : folder(base.parent_path()),
      marker(with_suffix(base, savegame_marker_suffix)),
      marker_scratch(with_suffix(marker, savegame_scratch_suffix)) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i] = with_suffix(base, savegame_suffixes[i]);
    scratches[i] = with_suffix(files[i], savegame_scratch_suffix);
  }
}

SavegameWrite write_savegame_files(const std::filesystem::path& base,
                                   const std::array<std::string, 3>& contents) {
  const SavegameFiles save(base);
  const SavesFolderLock lock(save.folder);
  if (FileResult finished = finish_locked(save); !finished) return {finished, false};
  if (FileResult committed = write_and_commit(save, contents); !committed) {
    return {committed, false};
  }
  return {finish_locked(save), true};
}

FileResult finish_pending_save(const std::filesystem::path& base) {
  const SavegameFiles save(base);
  const SavesFolderLock lock(save.folder);
  return finish_locked(save);
}

std::optional<std::array<std::string, 3>> read_savegame_files(const std::filesystem::path& base) {
  const SavegameFiles save(base);
  const SavesFolderLock lock(save.folder);
  if (!finish_locked(save)) return std::nullopt;
  std::array<std::string, 3> contents;
  for (std::size_t i = 0; i < save.files.size(); ++i) {
    WholeFile read =
        read_whole_file(save.files[i], ScriptFile::Links::refused, game_file_size_limit);
    if (!read) return std::nullopt;
    contents[i] = *std::move(read.bytes);
  }
  return contents;
}

void remove_savegame_files(const std::filesystem::path& base) {
  const SavegameFiles save(base);
  const SavesFolderLock lock(save.folder);
  remove_file(save.marker);
  remove_file(save.marker_scratch);
  for (const std::filesystem::path& scratch : save.scratches) remove_file(scratch);
  for (const std::filesystem::path& file : save.files) remove_file(file);
}

}  // namespace kovarn
