// The disk, memory and overlay file stores.
#include "files/file_store.h"

#include <utility>

namespace kovarn {

namespace fs = std::filesystem;

namespace {

class DiskStore : public FileStore {
 public:
  std::optional<ScriptFile> open_script(const fs::path& path, ScriptFile::Links links) override {
    return ScriptFile::open(path, links);
  }
  std::optional<FileStamp> stamp(const fs::path& path) override { return file_stamp(path); }
  bool replace(const fs::path& path, const fs::path& scratch, std::string_view content,
               Durability durability) override {
    return replace_file(path, scratch, content, durability);
  }
  bool append(const fs::path& path, std::string_view text) override {
    return append_to_file(path, text);
  }
  bool remove(const fs::path& path) override { return remove_file(path); }
};

}  // namespace

FileStore& disk_store() {
  static DiskStore store;
  return store;
}

void MemoryStore::put(const fs::path& path, std::string bytes) {
  files_[path.string()] = File{std::move(bytes), ++versions_};
}

const std::string* MemoryStore::find(const fs::path& path) const {
  const auto found = files_.find(path.native());
  return found == files_.end() ? nullptr : &found->second.bytes;
}

std::optional<ScriptFile> MemoryStore::open_script(const fs::path& path, ScriptFile::Links) {
  const std::string* bytes = find(path);
  if (bytes == nullptr) return std::nullopt;
  return ScriptFile::from_text(*bytes);
}

std::optional<FileStamp> MemoryStore::stamp(const fs::path& path) {
  const auto found = files_.find(path.native());
  if (found == files_.end()) return std::nullopt;
  FileStamp stamp;
  stamp.size = found->second.bytes.size();
  stamp.modified_ns = static_cast<std::int64_t>(found->second.version);
  return stamp;
}

MemoryStore::File& MemoryStore::file_at(const fs::path& path) {
  const auto found = files_.find(path.native());
  if (found != files_.end()) return found->second;
  return files_[path.native()];
}

bool MemoryStore::replace(const fs::path& path, const fs::path&, std::string_view content,
                          Durability) {
  File& file = file_at(path);
  file.bytes.assign(content);
  file.version = ++versions_;
  return true;
}

bool MemoryStore::append(const fs::path& path, std::string_view text) {
  File& file = file_at(path);
  file.bytes.append(text);
  file.version = ++versions_;
  return true;
}

bool MemoryStore::remove(const fs::path& path) {
  return files_.erase(path.native()) > 0;
}

void OverlayStore::read_in_place(const fs::path& played, fs::path real) {
  places_.emplace_back(played.lexically_normal(), std::move(real));
}

fs::path OverlayStore::read_path(const fs::path& path) const {
  if (entry_exists(path)) return path;
  const fs::path normal = path.lexically_normal();
  for (const auto& [played, real] : places_) {
    const fs::path relative = normal.lexically_relative(played);
    if (relative.empty() || *relative.begin() == "..") continue;
    return relative == "." ? real : real / relative;
  }
  return path;
}

std::optional<ScriptFile> OverlayStore::open_script(const fs::path& path, ScriptFile::Links links) {
  return ScriptFile::open(read_path(path), links);
}

std::optional<FileStamp> OverlayStore::stamp(const fs::path& path) {
  return file_stamp(read_path(path));
}

bool OverlayStore::replace(const fs::path& path, const fs::path& scratch, std::string_view content,
                           Durability durability) {
  return replace_file(path, scratch, content, durability);
}

bool OverlayStore::append(const fs::path& path, std::string_view text) {
  return append_to_file(path, text);
}

bool OverlayStore::remove(const fs::path& path) {
  return remove_file(path);
}

}  // namespace kovarn
