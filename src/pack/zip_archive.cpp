// Zip archives through libzip, in memory: a buffer source the archive is written into on close,
// then read back whole.
#include "pack/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <memory>

namespace kovarn {

namespace {

// Builds a zip in memory from packed files and reads one back, giving up the whole result as soon
// as one step or entry fails. libzip counts the references to a source, and an opened archive
// takes over one. zip_files therefore holds a second, to read the bytes after zip_close has
// written them, while unzip_files leaves its only one to the archive.
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

// The permissions an unzip gives an entry on a Unix system: a file readable by all and written
// by its owner alone, a folder that all may enter (libzip's default lets everyone write).
zip_uint32_t unix_attributes(const PackedFile& file) {
  const zip_uint32_t mode = file.folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
  return mode << 16;
}

// Adds one file or folder; false when libzip refuses it.
bool add_entry(zip_t* archive, const PackedFile& file) {
  zip_int64_t index = -1;
  if (file.folder) {
    index = zip_dir_add(archive, file.path.c_str(), ZIP_FL_ENC_UTF_8);
  } else {
    zip_source_t* content = zip_source_buffer(archive, file.content.data(), file.content.size(), 0);
    if (content == nullptr) return false;
    index = zip_file_add(archive, file.path.c_str(), content, ZIP_FL_ENC_UTF_8);
    if (index < 0) zip_source_free(content);
  }
  return index >= 0 &&
         zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                          ZIP_OPSYS_UNIX, unix_attributes(file)) == 0;
}

// The bytes a closed archive left in its source.
std::optional<std::string> source_bytes(zip_source_t* source) {
  if (zip_source_open(source) < 0) return std::nullopt;
  std::optional<std::string> bytes;
  if (zip_source_seek(source, 0, SEEK_END) == 0) {
    const zip_int64_t size = zip_source_tell(source);
    if (size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
      std::string read(static_cast<std::size_t>(size), '\0');
      // A short read leaves bytes unset, so the caller gets nullopt rather than a cut-off archive.
      if (zip_source_read(source, read.data(), read.size()) == size) bytes = std::move(read);
    }
  }
  zip_source_close(source);
  return bytes;
}

// One entry's bytes; nullopt when it cannot be read whole.
std::optional<std::string> entry_bytes(zip_t* archive, zip_uint64_t index, zip_uint64_t size) {
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (entry == nullptr) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const zip_int64_t read = zip_fread(entry, bytes.data(), bytes.size());
  char more = 0;
  // Asking for one byte more must give 0: that shows the entry ends at the stated size, and
  // reaching the end is when libzip compares the checksum.
  const bool whole = read == static_cast<zip_int64_t>(size) && zip_fread(entry, &more, 1) == 0;
  // zip_fclose stands first in the test so that it also runs for an entry that was not whole.
  return zip_fclose(entry) == 0 && whole ? std::optional(std::move(bytes)) : std::nullopt;
}

}  // namespace

std::optional<std::string> zip_files(const std::vector<PackedFile>& files) {
  if (files.empty()) return std::nullopt;
  zip_error_t error;
  zip_error_init(&error);
  Source source(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!source) return std::nullopt;
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source.get(), ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (archive == nullptr) return std::nullopt;
  zip_source_keep(source.get());  // the archive's own reference, given up when it closes
  for (const PackedFile& file : files) {
    if (!add_entry(archive, file)) {
      zip_discard(archive);
      return std::nullopt;
    }
  }
  if (zip_close(archive) < 0) {
    // A failed zip_close leaves the archive open, so it must still be discarded.
    zip_discard(archive);
    return std::nullopt;
  }
  return source_bytes(source.get());
}

std::optional<std::vector<PackedFile>> unzip_files(std::string_view zip) {
  if (zip.empty()) return std::nullopt;  // libzip would take it for a new, empty archive
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return std::nullopt;
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(source);
    return std::nullopt;
  }
  std::vector<PackedFile> files;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    // valid marks the stat fields libzip has filled in; the name and size are both needed below.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) < 0 ||
        (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
      zip_discard(archive);
      return std::nullopt;
    }
    std::string name = stat.name;
    // A folder given to zip_files as "saves" is stored as "saves/"; dropping the slash restores
    // its path.
    if (name.ends_with("/")) {
      name.pop_back();
      files.push_back({std::move(name), {}, true});
      continue;
    }
    std::optional<std::string> bytes =
        entry_bytes(archive, static_cast<zip_uint64_t>(i), stat.size);
    if (!bytes) {
      zip_discard(archive);
      return std::nullopt;
    }
    files.push_back({std::move(name), *std::move(bytes)});
  }
  zip_discard(archive);  // also frees the source
  return files;
}

}  // namespace kovarn
