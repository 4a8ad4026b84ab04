// Choosing a game's published files from the game folder's listing by the folder rule: what is
// read goes through read_game_file, so no link leads out, no FIFO is opened and no file over the
// size limit is read.
#include "author/publish/published_files.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "files/game_folder.h"

namespace kovarn::author {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view not_read = "not read by kovarn";

// Where an entry lies, by the kinds of file kovarn reads there.
enum class Place { top, rooms, gfx, saves, other };

bool is_read_by_kovarn(Place place, const std::string& name) {
  switch (place) {
    case Place::top:
      return name == "int.vor" || name == "act.vor";
    case Place::rooms:
      return name.ends_with(".rm");
    case Place::gfx:
      return name.ends_with(".gfx") || name.ends_with(".txt");
    case Place::saves:
    case Place::other:
      return false;
  }
  return false;
}

// Whether kovarn reads the entry: a file by its name where it looks for it, a folder where it
// looks in it (rooms/, gfx/ and saves/, and the folders below rooms/ and gfx/). An entry that
// cannot be read (a link out, a FIFO, a file over the limit) is taken for what its name says.
bool is_wanted(Place place, const std::string& name, EntryFault fault) {
  const bool game_folder =
      place == Place::top && (name == "rooms" || name == "gfx" || name == "saves");
  if (fault == EntryFault::none) return is_read_by_kovarn(place, name);
  if (fault == EntryFault::folder) return place != Place::top || game_folder;
  return is_read_by_kovarn(place, name) || game_folder;
}

class Chooser {
 public:
  Chooser(const fs::path& game_folder, const std::string& name)
      : game_folder_(game_folder), name_(name) {}

  PublishedFiles choose() {
    const GameFolderListing listing = list_game_folder(game_folder_);
    if (listing.error) {
      result_.refused.push_back("cannot read the game folder: " + listing.error.message());
    }
    // The listing is in name order, so a folder comes just before what lies in it: once a
    // folder is left out whole, its entries are passed over.
    std::string left_out_folder;
    for (const GameEntry& entry : listing.entries) {
      const std::string path = entry.relative.generic_string();
      if (!left_out_folder.empty() && path.starts_with(left_out_folder)) continue;
      left_out_folder.clear();
      if (!take(entry, path)) left_out_folder = path + "/";
    }
    result_.files.push_back({name_ + "/saves", {}, true});
    std::sort(result_.files.begin(), result_.files.end(),
              [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });
    return std::move(result_);
  }

 private:
  // Packs, leaves out or refuses one entry; false when it is a folder left out whole.
  bool take(const GameEntry& entry, const std::string& path) {
    const std::size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    const std::string name = entry.relative.filename().string();
    const bool is_folder = entry.fault == EntryFault::folder;
    if (name.front() == '.') return leave_out(path, is_folder, "a hidden file");
    const Place place = slash == std::string::npos ? Place::top
                        : top == "rooms"           ? Place::rooms
                        : top == "gfx"             ? Place::gfx
                        : top == "saves"           ? Place::saves
                                                   : Place::other;
    if (place == Place::saves) return leave_out(path, is_folder, "the author's savegame");
    // Any other top folder was left out whole before its entries came.
    if (place == Place::other) return leave_out(path, is_folder, not_read);
    const bool wanted = is_wanted(place, name, entry.fault);
    if (!wanted) {
      // Links out and special files are never followed nor opened, whatever they are called.
      if (entry.fault == EntryFault::special_file) return leave_out(path, false, special);
      if (entry.fault == EntryFault::link_outside || entry.fault == EntryFault::link_loop) {
        return leave_out(path, false, describe(entry.fault) + ", never followed");
      }
      return leave_out(path, is_folder, not_read);
    }
    switch (entry.fault) {
      case EntryFault::none:
        // A description goes with its picture (which sorts just before it): notes kept in gfx/
        // under another name stay private.
        if (place == Place::gfx && name.ends_with(".txt") && !is_packed(picture_of(path))) {
          return leave_out(path, false, "a description of no picture");
        }
        pack(path);
        return true;
      case EntryFault::folder:
        if (is_link(path)) refuse(path, "a link to a folder, which publish does not follow");
        return true;  // its entries follow in the listing (saves/ is packed empty)
      case EntryFault::special_file:
        return leave_out(path, false, special);
      case EntryFault::missing:
        return leave_out(path, false, "a link to nothing");
      default:
        refuse(path, describe(entry.fault));
        return true;
    }
  }

  static std::string picture_of(const std::string& description) {
    return description.substr(0, description.size() - 4) + ".gfx";
  }

  bool is_packed(const std::string& path) const { return packed_.contains(path); }

  bool is_link(const std::string& path) const {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(game_folder_ / path, error));
  }

  void pack(const std::string& path) {
    GameFileRead read = read_game_file(game_folder_, path);
    if (!read) {
      refuse(path, read.error && read.fault == EntryFault::unreadable
                       ? describe(read.fault) + " (" + read.error.message() + ")"
                       : describe(read.fault));
      return;
    }
    result_.files.push_back({name_ + "/" + path, *std::move(read.bytes)});
    packed_.insert(path);
  }

  void refuse(const std::string& path, const std::string& why) {
    result_.refused.push_back(shown_path(name_ + "/" + path) + ": " + why);
  }

  bool leave_out(const std::string& path, bool folder, std::string_view reason) {
    result_.left_out.push_back({name_ + "/" + path + (folder ? "/" : ""), std::string(reason)});
    return !folder;
  }

  static constexpr std::string_view special = "a FIFO, device or socket, never opened";

  const fs::path& game_folder_;
  const std::string& name_;
  PublishedFiles result_;
  std::unordered_set<std::string> packed_;  // the paths packed so far, below the game folder
};

}  // namespace

std::string shown_path(std::string_view path) {
  std::string shown;
  for (const char c : path) {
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
