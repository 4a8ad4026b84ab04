// Packing files into one and back, and writing them out under a folder.
#include "pack/game_pack.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "files/file_writes.h"
#include "files/folders.h"
#include "files/whole_file.h"

namespace kovarn {

namespace {

// The line feed belongs to the marker, so the first entry starts right after it, and a pack of no
// files is the marker alone.
constexpr std::string_view pack_marker = "KOVARN PACK 1\n";

}  // namespace

// Walks the path part by part between slashes: "a/b.txt" passes, while "a//b" fails on its empty
// part and "a/../b" on "..".
bool safe_pack_path(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      // Where char is signed, bytes from 128 up would be negative and fail the test below 32; the
      // cast lets UTF-8 names through.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127 || c == '\\' || c == ':') return false;
    }
    if (slash == path.size()) return true;
    start = slash + 1;
  }
}

// Paths go in as given: one that safe_pack_path refuses makes unpack_files refuse the whole pack.
std::string pack_files(const std::vector<PackedFile>& files) {
  std::string pack(pack_marker);
  for (const PackedFile& file : files) {
    // A file "a.txt" holding "hi" becomes "2 a.txt", a line feed, then "hi", with nothing after
    // the content.
    pack += std::to_string(file.content.size());
    pack += ' ';
    pack += file.path;
    if (file.folder) pack += '/';
    pack += '\n';
    pack += file.content;
  }
  return pack;
}

std::optional<std::vector<PackedFile>> unpack_files(std::string_view pack) {
  if (pack.substr(0, pack_marker.size()) != pack_marker) return std::nullopt;
  std::vector<PackedFile> files;
  std::size_t pos = pack_marker.size();
  while (pos < pack.size()) {
    const std::size_t newline = pack.find('\n', pos);
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string_view line = pack.substr(pos, newline - pos);
    // Only the first blank separates, so a path may itself contain blanks.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::size_t size = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + blank, size);
    // Digits must fill the whole field: "12x" stops early and a number too large for size_t sets
    // ec.
    if (ec != std::errc() || end != line.data() + blank) return std::nullopt;
    std::string_view path = line.substr(blank + 1);
    const bool folder = !path.empty() && path.back() == '/';
    if (folder) path.remove_suffix(1);
    if (!safe_pack_path(path) || (folder && size != 0)) return std::nullopt;
    pos = newline + 1;
    // Compared with what remains, because pos + size could wrap around for a huge size.
    if (size > pack.size() - pos) return std::nullopt;
    files.push_back({std::string(path), std::string(pack.substr(pos, size)), folder});
    pos += size;
  }
  return files;
}

// Expects paths safe_pack_path accepts, as an absolute one would replace root; a failure is noted
// and the remaining files are still written.
std::vector<std::string> write_files(const std::vector<PackedFile>& files,
                                     const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> failed;
  for (const PackedFile& file : files) {
    const fs::path path = root / fs::path(file.path);
    std::error_code error;
    if (file.folder) {
      make_folders(path);
      if (!fs::is_directory(path, error)) failed.push_back(file.path);
      continue;
    }
    make_folders(path.parent_path());
    if (read_whole_file(path).bytes == file.content) continue;
    std::filesystem::path scratch = path;
    scratch += ".new";
    if (!replace_file(path, scratch, file.content)) {
      failed.push_back(file.path);
    }
  }
  return failed;
}

}  // namespace kovarn
