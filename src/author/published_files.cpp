// Choosing a game's published files.
#include "author/published_files.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "files/file_bytes.h"

namespace kovarn::author {

namespace {

namespace fs = std::filesystem;

// Walks a game folder from the top and sorts what it finds into files packed with their bytes,
// entries left out with a reason, and refusals that make the game unpublishable. published_files
// runs one Chooser, whose look_in asks entry_at what lies on the disk, then decides by the name
// and the kind of folder it is in. Problems are gathered in result_ and the walk goes on, so one
// call can report several of them.
constexpr std::string_view not_read = "not read by kovarn";

// What a published path stands on. Links are followed only to a regular file inside the game
// folder; nothing else is opened.
enum class Entry { file, folder, link_outside, link_to_folder, special, missing };

// Compares whole path components, so /games/ab is not below /games/a although its text begins that
// way. A folder counts as below itself. Both paths must be resolved first, as ".." would be
// compared like a plain name.
bool is_below(const fs::path& folder, const fs::path& path) {
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

Entry entry_at(const fs::path& game_folder, const fs::path& path) {
  std::error_code error;
  // Asks about the entry itself, so a link is known to be one before anything follows it.
  const fs::file_status status = fs::symlink_status(path, error);
  if (error) return Entry::missing;
  if (fs::is_directory(status)) return Entry::folder;
  if (fs::is_regular_file(status)) return Entry::file;
  if (!fs::is_symlink(status)) return Entry::special;
  // The game folder is resolved too, since its own path may run through links. Where the target
  // lies is settled before what kind of file it is.
  const fs::path target = fs::weakly_canonical(path, error);
  const fs::path folder = fs::weakly_canonical(game_folder, error);
  if (error || !is_below(folder, target)) return Entry::link_outside;
  const fs::file_status followed = fs::status(path, error);
  if (error) return Entry::missing;
  if (fs::is_directory(followed)) return Entry::link_to_folder;
  return fs::is_regular_file(followed) ? Entry::file : Entry::special;
}

// The kinds of files kovarn reads, by the folder they lie in.
enum class Kind { top, rooms, gfx };

// The names are matched by case, and a folder below rooms/ or gfx/ is judged by the same kind as
// its parent.
bool is_read_by_kovarn(Kind kind, const std::string& name) {
  switch (kind) {
    case Kind::top:
      return name == "int.vor" || name == "act.vor";
    case Kind::rooms:
      return name.ends_with(".rm");
    case Kind::gfx:
      return name.ends_with(".gfx") || name.ends_with(".txt");
  }
  return false;
}

// Keeps references to the folder and the name, so both must outlive it. choose moves the result
// out and can serve only once.
class Chooser {
 public:
  Chooser(const fs::path& game_folder, const std::string& name)
      : game_folder_(game_folder), name_(name) {}

  PublishedFiles choose() {
    look_in("", Kind::top);
    // look_in adds saves when the folder is on the disk; this adds it otherwise, so the pack holds
    // it exactly once.
    if (std::none_of(result_.files.begin(), result_.files.end(),
                     [&](const PackedFile& file) { return file.path == name_ + "/saves"; })) {
      result_.files.push_back({name_ + "/saves", {}, true});
    }
    // The walk's order is not path order: folder gfx/a is walked before gfx/a.gfx, but "gfx/a.gfx"
    // sorts before "gfx/a/x.gfx" because '.' comes before '/'.
    std::sort(result_.files.begin(), result_.files.end(),
              [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });
    return std::move(result_);
  }

 private:
  // The entries of one folder (relative: "" for the game folder, else ending in "/"), sorted.
  std::vector<std::string> names_in(const std::string& relative) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code a folder that cannot be read does not throw. The loop stops at the first
    // error, and the names read until then are still returned beside the refusal.
    for (fs::directory_iterator it(game_folder_ / relative, error), end; !error && it != end;
         it.increment(error)) {
      names.push_back(it->path().filename().string());
    }
    if (error) result_.refused.push_back("cannot read the folder " + shown(relative));
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order of the tests matters: hidden names go first, so a hidden folder is never entered.
  // Only real folders are entered, not links to them, so the walk cannot run in a circle.
  void look_in(const std::string& relative, Kind kind) {
    for (const std::string& name : names_in(relative)) {
      const std::string path = relative + name;
      const Entry entry = entry_at(game_folder_, game_folder_ / path);
      if (name.front() == '.') {
        leave_out(path, entry, "a hidden file");
      } else if (kind == Kind::top && (name == "rooms" || name == "gfx") &&
                 entry == Entry::folder) {
        look_in(path + "/", name == "rooms" ? Kind::rooms : Kind::gfx);
      } else if (kind != Kind::top && entry == Entry::folder) {
        look_in(path + "/", kind);
      } else if (kind == Kind::top && name == "saves" && entry == Entry::folder) {
        result_.files.push_back({name_ + "/saves", {}, true});
        // The savegames are listed one level deep and never read; a folder among them becomes a
        // single entry.
        for (const std::string& saved : names_in("saves/")) {
          const std::string saved_path = "saves/" + saved;
          leave_out(saved_path, entry_at(game_folder_, game_folder_ / saved_path),
                    saved.front() == '.' ? "a hidden file" : "the author's savegame");
        }
      } else if (entry == Entry::link_outside && is_wanted(kind, name)) {
        result_.refused.push_back(shown(path) +
                                  " is a link to a place outside the game folder, never followed");
      } else if (entry == Entry::link_to_folder && is_wanted(kind, name)) {
        result_.refused.push_back(shown(path) + " is a link to a folder, never followed");
      } else if (entry == Entry::file && is_read_by_kovarn(kind, name)) {
        pack(path);
      } else if (entry == Entry::special) {
        leave_out(path, entry, "a FIFO, device or socket, never opened");
      } else {
        leave_out(path, entry, not_read);
      }
    }
  }

  // A file or folder kovarn would read from: refused rather than left out when it cannot be.
  static bool is_wanted(Kind kind, const std::string& name) {
    // Below the top every name is wanted, since a link there may stand for a folder of rooms or
    // pictures. A link out of the game folder at gfx/old is thus refused, while one called old at
    // the top is left out.
    return is_read_by_kovarn(kind, name) || kind != Kind::top || name == "rooms" || name == "gfx" ||
           name == "saves";
  }

  void pack(const std::string& path) {
    const std::string packed = name_ + "/" + path;
    // Tested on the full path, name_ included, and before the file is read.
    if (!safe_pack_path(packed)) {
      result_.refused.push_back(shown(path) + " has a name a page cannot hold");
      return;
    }
    std::optional<std::string> content = read_file_bytes(game_folder_ / path);
    if (!content) {
      result_.refused.push_back("cannot read " + shown(path));
      return;
    }
    result_.files.push_back({packed, *std::move(content)});
  }

  void leave_out(const std::string& path, Entry entry, std::string_view reason) {
    std::string shown_name = name_ + "/" + path;
    // A link to a folder gets no slash; only a real folder does.
    if (entry == Entry::folder) shown_name += "/";
    result_.left_out.push_back({std::move(shown_name), std::string(reason)});
  }

  std::string shown(const std::string& path) const { return shown_path(name_ + "/" + path); }

  const fs::path& game_folder_;
  const std::string& name_;
  PublishedFiles result_;
};

}  // namespace

std::string shown_path(std::string_view path) {
  std::string shown;
  for (const char c : path) {
    // Where char is signed, bytes from 128 up would be negative and pass for control bytes;
    // unsigned, the bytes of UTF-8 letters go through unchanged. A line break, 10, gives the
    // digits 0 and a.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      constexpr char hex[] = "0123456789abcdef";
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

PublishedFiles published_files(const fs::path& game_folder, const std::string& name) {
  return Chooser(game_folder, name).choose();
}

}  // namespace kovarn::author
