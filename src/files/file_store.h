// Where a game context's files live: the game folder's files it reads (int.vor, the room files,
// act.vor, the drawings) and the working files it writes (inv, tim and their scratch files).
// Every path is the one play uses today (root / "./GAME/..."), so a store only decides what
// stands behind a path:
//   - disk_store(): the files on disk, through the functions of this module, as kovarn plays;
//   - MemoryStore: every file held in memory, for the explorer's many games at once, which never
//     writes a disk;
//   - OverlayStore: the game folder read where it is and everything written kept in a scratch
//     folder, for kovarn-author test and record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_writes.h"
#include "files/script_file.h"

namespace kovarn {

class FileStore {
 public:
  virtual ~FileStore() = default;

  // The file at path as a script file at its first line; nullopt when it is missing or cannot be
  // read as one (ScriptFile::open's rules on disk).
  virtual std::optional<ScriptFile> open_script(
      const std::filesystem::path& path, ScriptFile::Links links = ScriptFile::Links::followed) = 0;
  // What tells one version of the file from the next; nullopt when it is not a regular file.
  virtual std::optional<FileStamp> stamp(const std::filesystem::path& path) = 0;

  // Where the file at relative inside game_folder is read from by the game folder rule
  // (game_folder.h): a path for this store's open_script and stamp, or an empty path when the
  // file is missing or the rule refuses its name or what stands there.
  virtual std::filesystem::path game_file_place(const std::filesystem::path& game_folder,
                                                std::string_view relative) = 0;
  // That file as a script file at its first line; nullopt when it has no place.
  virtual std::optional<ScriptFile> open_game_script(const std::filesystem::path& game_folder,
                                                     std::string_view relative);

  // replace_file, append_to_file and remove_file of file_writes.h.
  virtual FileResult replace(const std::filesystem::path& path,
                             const std::filesystem::path& scratch, std::string_view content,
                             Durability durability) = 0;
  virtual FileResult append(const std::filesystem::path& path, std::string_view text) = 0;
  virtual FileResult remove(const std::filesystem::path& path) = 0;
};

// The files on disk, read and written as kovarn always has.
FileStore& disk_store();

// Files held in memory by path; nothing is read from or written to a disk once they are put in.
// One store belongs to one thread at a time.
class MemoryStore : public FileStore {
 public:
  // Puts a file's bytes under path (a folder's files are put one by one).
  void put(const std::filesystem::path& path, std::string bytes);
  // The bytes under path, or nullptr.
  const std::string* find(const std::filesystem::path& path) const;
  // Makes the files put so far shared and read-only: copies of the store share them (a game's
  // files held once for all the games played at once), and each copy's writes are its own.
  void share();

  std::optional<ScriptFile> open_script(const std::filesystem::path& path,
                                        ScriptFile::Links links) override;
  std::optional<FileStamp> stamp(const std::filesystem::path& path) override;
  std::filesystem::path game_file_place(const std::filesystem::path& game_folder,
                                        std::string_view relative) override;
  std::optional<ScriptFile> open_game_script(const std::filesystem::path& game_folder,
                                             std::string_view relative) override;
  FileResult replace(const std::filesystem::path& path, const std::filesystem::path& scratch,
                     std::string_view content, Durability durability) override;
  FileResult append(const std::filesystem::path& path, std::string_view text) override;
  FileResult remove(const std::filesystem::path& path) override;

 private:
  // The key of game_folder / relative, made without splitting a path into parts: the explorer
  // asks for one at every room and picture it shows.
  static std::string game_file_key(const std::filesystem::path& game_folder,
                                   std::string_view relative);
  struct File {
    std::string bytes;
    std::uint64_t version = 0;
    bool removed = false;  // a shared file this store has removed
  };
  using Files = std::map<std::string, File, std::less<>>;
  const File* lookup(const std::filesystem::path& path) const { return lookup_key(path.native()); }
  const File* lookup_key(std::string_view key) const;
  File& file_at(const std::filesystem::path& path);
  std::shared_ptr<const Files> shared_;
  Files files_;
  std::uint64_t versions_ = 0;
};

// A game read in place, with what play writes kept elsewhere: a read of a path below a played
// place (a folder, such as where play looks for the game, ROOT/GAME, or a single file) that the
// scratch side does not hold goes to the real place instead. Writes go to the given path on
// disk, so the working files and the savegames land in the scratch folder and the game folder
// is never written.
class OverlayStore : public FileStore {
 public:
  OverlayStore() = default;
  // Reads below played that the scratch side does not hold go to real.
  void read_in_place(const std::filesystem::path& played, std::filesystem::path real);

  std::optional<ScriptFile> open_script(const std::filesystem::path& path,
                                        ScriptFile::Links links) override;
  std::optional<FileStamp> stamp(const std::filesystem::path& path) override;
  std::filesystem::path game_file_place(const std::filesystem::path& game_folder,
                                        std::string_view relative) override;
  FileResult replace(const std::filesystem::path& path, const std::filesystem::path& scratch,
                     std::string_view content, Durability durability) override;
  FileResult append(const std::filesystem::path& path, std::string_view text) override;
  FileResult remove(const std::filesystem::path& path) override;

  // Where a read of path goes: the scratch side when something stands there, else the real
  // place for a path below a played one.
  std::filesystem::path read_path(const std::filesystem::path& path) const;

 private:
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> places_;
};

}  // namespace kovarn
