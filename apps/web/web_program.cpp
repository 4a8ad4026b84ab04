// The shared part of the web programs.
#include "web_program.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "files/whole_file.h"
#include "pack/game_pack.h"
#include "program_run.h"

// The page's side, in web_program.js.
extern "C" void kovarn_web_ended(int status);
// Each argument is a list of paths, every path followed by a newline. One list may be empty;
// report() makes no call when both are.
extern "C" void kovarn_web_files_changed(const char* written, const char* removed);

namespace kovarn {

namespace fs = std::filesystem;

bool unpack_into(const std::filesystem::path& pack_path, const std::filesystem::path& root) {
  const std::optional<std::string> pack = read_whole_file(pack_path).bytes;
  std::optional<std::vector<PackedFile>> files;
  if (pack) files = unpack_files(*pack);
  // Empty both when the pack could not be read and when its bytes did not unpack, so one message
  // serves for the two.
  if (!files) {
    std::cerr << "The game's pack " << pack_path << " is damaged.\n";
    return false;
  }
  const std::vector<std::string> failed = write_files(*files, root);
  for (const std::string& path : failed) std::cerr << "Cannot write " << path << "\n";
  return failed.empty();
}

namespace {

// A time that may have been taken in the same grain as a time read later: file times are whole
// milliseconds, and the clock's are not.
constexpr auto time_grain = std::chrono::seconds(1);
constexpr auto full_look_every = std::chrono::seconds(2);

// A folder whose time cannot be read, such as one not made yet, gives min(). It then compares
// equal from look to look until the folder appears.
fs::file_time_type folder_time(const fs::path& folder) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(folder, error);
  return error ? fs::file_time_type::min() : time;
}

}  // namespace

FolderChanges::FolderChanges(std::vector<fs::path> folders) : folders_(std::move(folders)) {
  seen_ = look(folder_times_);
  // The bytes are kept from the start, so that report() can later tell a file rewritten with the
  // same content from a changed one.
  for (auto& [path, file] : seen_) {
    if (std::optional<std::string> bytes = read_whole_file(path).bytes) file.bytes = *bytes;
  }
  last_look_ = fs::file_time_type::clock::now();
}

std::map<std::string, FolderChanges::Seen> FolderChanges::look(
    std::map<std::string, fs::file_time_type>& folder_times) const {
  std::map<std::string, Seen> found;
  folder_times.clear();
  std::error_code error;
  for (const fs::path& folder : folders_) {
    folder_times[folder.string()] = folder_time(folder);
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      if (entry->is_directory(error)) {
        folder_times[entry->path().string()] = folder_time(entry->path());
        continue;
      }
      if (!entry->is_regular_file(error)) continue;
      Seen file;
      file.size = entry->file_size(error);
      file.time = entry->last_write_time(error);
      if (!error) found.emplace(entry->path().string(), std::move(file));
    }
    // A folder that could not be walked must not end the loop condition early for the next one.
    error.clear();
  }
  return found;
}

bool FolderChanges::may_have_changed(const Seen& before, const Seen& now) const {
  // With the last look at 10.0 s, an unchanged time of 9.3 s still counts as maybe changed (10.3
  // >= 10.0), while 8.9 s does not (9.9 < 10.0).
  return before.size != now.size || before.time != now.time || now.time + time_grain >= last_look_;
}

bool FolderChanges::folders_as_seen(fs::file_time_type now) const {
  if (now - last_look_ >= full_look_every) return false;
  for (const auto& [folder, time] : folder_times_) {
    const fs::file_time_type current = folder_time(fs::path(folder));
    if (current != time) return false;
    // A folder changed within a second before the last look may have changed again without a new
    // time, so equal times prove nothing yet.
    if (time != fs::file_time_type::min() && time + time_grain >= last_look_) return false;
  }
  return true;
}

void FolderChanges::report() {
  // Taken before the look, so a file written while the look runs has a time near or after
  // last_look_ and is read again next time.
  const fs::file_time_type looked = fs::file_time_type::clock::now();
  if (folders_as_seen(looked)) return;
  std::map<std::string, fs::file_time_type> folder_times;
  std::map<std::string, Seen> now = look(folder_times);
  std::string written;
  for (auto file = now.begin(); file != now.end();) {
    const auto before = seen_.find(file->first);
    const bool known = before != seen_.end();
    std::optional<std::string> bytes;
    if (!known || may_have_changed(before->second, file->second)) {
      bytes = read_whole_file(file->first).bytes;
    }
    if (bytes) {
      // A file whose time moved but whose bytes are the same is not told to the page.
      if (!known || before->second.bytes != *bytes) written += file->first + '\n';
      file->second.bytes = *std::move(bytes);
    } else if (known) {
      // This empties the entry's value in seen_ but leaves its key, which is all the search for
      // removed files below needs.
      file->second = std::move(before->second);  // unchanged, or unreadable: as last told
    } else {
      file = now.erase(file);  // gone between the look and the read
      continue;
    }
    ++file;
  }
  std::string removed;
  for (const auto& [path, file] : seen_) {
    if (now.find(path) == now.end()) removed += path + '\n';
  }
  seen_ = std::move(now);
  folder_times_ = std::move(folder_times);
  last_look_ = looked;
  if (!written.empty() || !removed.empty()) {
    kovarn_web_files_changed(written.c_str(), removed.c_str());
  }
}

int end_in_page(int status) {
  kovarn_web_ended(status);
  return status;
}

// The order of the end matters: finish runs after the flush and while host and console still
// exist, and its last file changes reach the page before the page hears that the program ended.
int run_in_page(std::string_view name, const std::function<void(Console&, WebHost&)>& program,
                const std::function<void(int)>& finish) {
  WebHost host;
  Console console(host);
  const int status = run_program(name, [&] { program(console, host); });
  host.flush();
  if (finish) finish(status);
  kovarn_web_ended(status);
  return status;
}

}  // namespace kovarn
