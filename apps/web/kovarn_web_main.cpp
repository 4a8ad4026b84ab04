// kovarn in a web page. The page mounts the browser's storage on the play folder, puts the
// game's pack into the file system and starts this with the play folder, the pack's path, the
// game's name and "new" or "resume". The game is unpacked into the play folder. A new game
// starts at the welcome picture with the game's name typed at the prompt; "resume" goes back to
// the game kept in the automatic savegame. Before every command the game in progress is kept in
// that savegame, GAME/autosave/game.*, apart from the player's own in GAME/saves; a game that
// ends normally (QUIT, a declined "Try again") leaves none behind.
#include <emscripten.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "files/file_writes.h"
#include "files/savegame_files.h"
#include "files/whole_file.h"
#include "interpreter/game_state.h"
#include "interpreter/kovarn.h"
#include "interpreter/play_observer.h"
#include "interpreter/resume.h"
#include "interpreter/savegame.h"
#include "pack/savegame_pack.h"
#include "web_program.h"

namespace {

namespace fs = std::filesystem;

// Keeps the game in progress in the automatic savegame: taken before every command, written
// when the program next waits (so keys typed ahead cost one write, not one for each command),
// and at the end.
class Autosaver : public kovarn::PlayObserver {
 public:
  Autosaver(std::string game_name, fs::path base)
      : game_name_(std::move(game_name)), base_(std::move(base)) {}
  void room_entered(const std::string&) override {}
  void block_run(const std::string&, bool) override {}
  void item_statement(const std::string&) override {}
  void awaiting_command(const kovarn::Game& game) override {
    if (game.state.game_name != game_name_) return;
    taken_ = kovarn::savegame_contents(game);
  }
  void write() {
    if (taken_) kovarn::write_savegame_at(base_, *taken_);
    taken_.reset();
  }

 private:
  std::string game_name_;
  fs::path base_;
  std::optional<kovarn::SavegameContents> taken_;
};

void remove_autosave(const fs::path& base) {
  kovarn::remove_savegame_files(base);
}

}  // namespace

// Called by the page, also while the program waits for a key, to move savegames between
// browsers: the pack of the savegame `name` in the folder saves written to out (1 when
// written), and a savegame pack unpacked into saves (its name copied into name_out, 1 when the
// file held a savegame).
extern "C" {
EMSCRIPTEN_KEEPALIVE int kovarn_web_pack_savegame(const char* saves, const char* name,
                                                  const char* out) {
  const std::optional<std::string> pack = kovarn::pack_savegame(saves, name);
  fs::path scratch = out;
  scratch += ".new";
  return pack && kovarn::replace_file(out, scratch, *pack) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kovarn_web_unpack_savegame(const char* saves, const char* pack_path,
                                                    char* name_out, int capacity) {
  const std::optional<std::string> pack = kovarn::read_whole_file(pack_path).bytes;
  std::error_code error;
  fs::create_directories(saves, error);
  const std::optional<std::string> name =
      pack ? kovarn::unpack_savegame(*pack, saves) : std::nullopt;
  if (!name || name->size() >= static_cast<std::size_t>(capacity)) return 0;
  std::memcpy(name_out, name->c_str(), name->size() + 1);
  return 1;
}
}

int main(int argc, char** argv) {
  if (argc != 5 || (std::string(argv[4]) != "new" && std::string(argv[4]) != "resume")) {
    std::cerr << "usage: kovarn FOLDER PACK GAME new|resume\n";
    return kovarn::end_in_page(2);
  }
  const fs::path root = argv[1];
  const std::string game_name = argv[3];
  const bool resume = std::string(argv[4]) == "resume";
  if (!kovarn::unpack_into(argv[2], root)) return kovarn::end_in_page(1);
  const fs::path autosave_folder = root / game_name / "autosave";
  const fs::path autosave = autosave_folder / "game";
  std::error_code error;
  fs::create_directories(autosave_folder, error);
  if (!resume) remove_autosave(autosave);

  Autosaver autosaver(game_name, autosave);
  const auto play = [&](kovarn::Console& console, kovarn::WebHost& host) {
    host.set_before_wait([&autosaver] { autosaver.write(); });
    if (resume) {
      kovarn::Game game(console, root);
      game.state.game_name = game_name;
      game.observer = &autosaver;
      if (kovarn::resume_game(game, autosave)) return;
    }
    host.type(game_name + "\r");
    kovarn::run_kovarn(console, root, &autosaver);
  };
  return kovarn::run_in_page("kovarn", play, [&](int status) {
    autosaver.write();
    if (status == 0) remove_autosave(autosave);
  });
}
