// libFuzzer target: the pack reader, on packs of arbitrary bytes, as the page reads a game's pack
// and a savegame upload. A pack is refused, or it holds only plain relative paths, packs again
// into the same files, and writes nothing outside the folder it is written into; a savegame
// upload writes its three files into the saves folder, or nothing at all.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_folder.h"
#include "pack/game_pack.h"
#include "pack/savegame_pack.h"

namespace {

namespace fs = std::filesystem;

// Every entry below folder, by its path relative to folder.
std::size_t entries_below(const fs::path& folder) {
  std::size_t count = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count;
}

// True when every entry of root but the one named inside is as it was: the sentinel file and
// nothing else.
bool only_inside(const fs::path& root, const std::string& inside) {
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name != inside && name != "sentinel") return false;
  }
  return !error && entries_below(root / "sentinel") == 0 && fs::is_regular_file(root / "sentinel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  const fs::path root = fuzzing::folder() / "root";
  static const bool ready = [] {
    fuzzing::write("root/sentinel", "outside the unpacked files\n");
    return true;
  }();
  (void)ready;
  const std::string_view pack(reinterpret_cast<const char*>(data), size);

  // The game's pack.
  if (const std::optional<std::vector<PackedFile>> files = unpack_files(pack)) {
    for (const PackedFile& file : *files) {
      if (!safe_pack_path(file.path) || (file.folder && !file.content.empty())) std::abort();
    }
    if (unpack_files(pack_files(*files)) != files) std::abort();
    const fs::path out = root / "game";
    fs::create_directories(out);
    write_files(*files, out);
    if (!only_inside(root, "game")) std::abort();
    fs::remove_all(out);
  }

  // A savegame upload.
  const fs::path saves = root / "saves";
  fs::create_directories(saves);
  const std::optional<std::string> name = unpack_savegame(pack, saves);
  if (name) {
    if (name->empty() || name->find('/') != std::string::npos) std::abort();
    for (const char* suffix : {".sav", ".inv", ".tim"}) {
      if (!fs::is_regular_file(saves / (*name + suffix))) std::abort();
    }
    if (entries_below(saves) != 3) std::abort();
  } else if (entries_below(saves) != 0) {
    std::abort();  // a refused upload writes nothing
  }
  if (!only_inside(root, "saves")) std::abort();
  fs::remove_all(saves);
  return 0;
}
