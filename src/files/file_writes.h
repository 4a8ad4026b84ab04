// Writing the files the programs keep and work with, in one place: a file replaced whole through
// a scratch file beside it, text appended to a file, a file removed, a record file appended to
// one record at a time, and a file's stamp (size, modification time, identity) for the caches
// that must notice a file edited on disk. No write goes through a link: scratch files are
// created new and exclusively, after a stale one is removed. Each operation returns a
// FileResult: its failure's reason is taken by the call that failed and travels with the result.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kovarn {

// What a file operation did: true when it succeeded; otherwise error holds the system's reason.
struct FileResult {
  std::error_code error;
  explicit operator bool() const { return !error; }
  // The system's words for the reason, such as "No space left on device".
  std::string reason() const { return error.message(); }
};

// Whether a replaced file is flushed to the disk before it takes the old one's place. Files a
// user keeps (savegames, drawings, screen dumps) are; the working files, which every new game
// empties, need not be: the rename alone already replaces them whole.
enum class Durability { flushed, unflushed };

// Writes content under the scratch name, then renames it over path, so path holds either its
// old or its whole new content. The scratch file has the permissions of the regular file it
// replaces from the start (a private file's new content is never readable by others), or the
// default ones of a new file. Fails (leaving no scratch file) on any failure.
FileResult replace_file(const std::filesystem::path& path, const std::filesystem::path& scratch,
                        std::string_view content, Durability durability = Durability::flushed);

// The same for a file that other programs may replace at the same time (an author's files,
// which two tools can mend at once): the scratch file is named after scratch with this
// process's id and a count added, so no program ever removes or renames another's; the last
// to finish gives the file its content.
FileResult replace_shared_file(const std::filesystem::path& path,
                               const std::filesystem::path& scratch, std::string_view content);

// Creates path as a new file of its own (a stale entry of that name removed first, never opened
// through a link) holding content, flushed to the disk when asked. On any failure no file is
// left.
FileResult write_new_file(const std::filesystem::path& path, std::string_view content,
                          Durability durability);

// The same for a scratch file that is to replace the file at replaced: it has that regular
// file's permissions from the start (the default ones when no regular file stands there).
FileResult write_new_file_like(const std::filesystem::path& path, std::string_view content,
                               Durability durability, const std::filesystem::path& replaced);

// Renames from to to.
FileResult rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (the names created and renamed in it) to the disk. A file system
// that cannot flush a folder at all (it refuses with EINVAL or ENOTSUP, as some network and
// FUSE file systems do) counts as flushed, as well-kept databases take it: its renames are as
// safe as it can make them. Every other failure (an I/O error) fails.
FileResult flush_folder(const std::filesystem::path& folder);

// True when nothing stands at path or a regular file does (a link is not followed).
bool is_regular_or_missing(const std::filesystem::path& path);

// True when something stands at path (a link is not followed).
bool entry_exists(const std::filesystem::path& path);

// Appends text at the end of path, creating it when missing; false when it cannot be written
// whole (a write cut short is cut back, so the file holds what it held before).
FileResult append_to_file(const std::filesystem::path& path, std::string_view text);

// Deletes path; fails when there was nothing to delete or it cannot be deleted.
FileResult remove_file(const std::filesystem::path& path);

// What tells one version of a file from another without reading it.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nullopt when path is missing or not a regular file.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// A file open for appending records, each written whole or not at all; closes when destroyed.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Opens path for appending, never through a link; emptied first when asked (then created new,
  // as a scratch file is).
  FileResult open(const std::filesystem::path& path, bool empty_first);
  bool is_open() const { return fd_ >= 0; }
  // Appends the record at the end. A write cut short (a full disk) is cut back to the record's
  // start, so no half record stays; should that fail too, the file is closed. Fails unless the
  // record was written whole.
  FileResult append(std::string_view record);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace kovarn
