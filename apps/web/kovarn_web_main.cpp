// kovarn in a web page. The page mounts the browser's storage on the play folder, puts the
// game's pack into the file system and starts this with the play folder, the pack's path, the
// game's name and "new" or "resume". The game is unpacked into the play folder. A new game
// starts at the welcome picture with the game's name typed at the prompt; "resume" goes back to
// the game kept in the automatic savegame. Before every command the game in progress is kept in
// that savegame, GAME/autosave/game.*, apart from the player's own in GAME/saves; a game that
// ends normally (QUIT, a declined "Try again") leaves none behind. The page's text view gets the
// status line apart from the story and the name of every picture shown.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "files/file_writes.h"
#include "files/folders.h"
#include "files/whole_file.h"
#include "interpreter/command_loop.h"
#include "interpreter/game_files.h"
#include "interpreter/game_state.h"
#include "interpreter/kovarn.h"
#include "interpreter/play_observer.h"
#include "interpreter/play_screen.h"
#include "interpreter/resume.h"
#include "interpreter/savegame.h"
#include "pack/game_pack.h"
#include "pack/savegame_pack.h"
#include "web_program.h"

namespace {

namespace fs = std::filesystem;

// Keeps the game in progress in the automatic savegame: taken before every command, written
// when the program next waits (so keys typed ahead cost one write, not one for each command),
// and at the end. Tells the page each picture shown.
class Autosaver : public kovarn::PlayObserver {
 public:
  Autosaver(std::string game_name, fs::path base)
      : game_name_(std::move(game_name)), base_(std::move(base)) {}
  void set_host(kovarn::WebHost* host) { host_ = host; }
  void picture_shown(const std::string& name) override {
    if (host_ != nullptr) host_->picture_shown(name);
  }
  void room_entered(const std::string&) override {}
  void block_run(const std::string&, bool) override {}
  void item_statement(const std::string&) override {}
  void awaiting_command(const kovarn::Game& game) override {
    if (game.state.game_name != game_name_) return;
    taken_ = kovarn::savegame_contents(game);
  }
  // A game that did not change since the last write (LOOK, INV) is not written again.
  void write() {
    if (taken_ && !same_as_written(*taken_) && kovarn::write_savegame_at(base_, *taken_)) {
      written_ = std::move(taken_);
    }
    taken_.reset();
  }

 private:
  std::string game_name_;
  fs::path base_;
  bool same_as_written(const kovarn::SavegameContents& contents) const {
    return written_ && *written_ == contents;
  }

  std::optional<kovarn::SavegameContents> taken_;
  std::optional<kovarn::SavegameContents> written_;
  kovarn::WebHost* host_ = nullptr;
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

// What kovarn_web_upload_savegame did.
enum UploadResult {
  upload_written = 0,
  upload_no_savegame = 1,   // the file holds no savegame pack
  upload_exists = 2,        // a savegame of that name is there; nothing written
  upload_bad_name = 3,      // LOAD could never find the name; the name LOAD looks for is given
  upload_write_failed = 4,  // the savegame could not be written (the old one whole)
};

// The savegame in the pack at pack_path, written into saves through the savegame's commit
// scheme, as SAVE writes it; an existing one only when replace is 1. The savegame's name goes
// to name_out (for upload_bad_name, the name LOAD would look for instead).
EMSCRIPTEN_KEEPALIVE int kovarn_web_upload_savegame(const char* saves, const char* pack_path,
                                                    int replace, char* name_out, int capacity) {
  const auto give = [&](const std::string& text, int result) {
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(name_out, text.data(), length);
    name_out[length] = '\0';
    return result;
  };
  const std::optional<std::string> bytes = kovarn::read_whole_file(pack_path).bytes;
  std::optional<kovarn::PackedSavegame> savegame;
  if (bytes) savegame = kovarn::savegame_in_pack(*bytes);
  if (!savegame) return give("", upload_no_savegame);
  const std::string& name = savegame->name;
  const std::string loaded = kovarn::savegame_name_loaded(name);
  if (loaded != name || !kovarn::savegame_name_allowed(name)) return give(loaded, upload_bad_name);
  const fs::path base = fs::path(saves) / name;
  fs::path record = base;
  record += ".sav";
  std::error_code error;
  if (replace == 0 && fs::exists(record, error)) return give(name, upload_exists);
  kovarn::make_folders(saves);
  // A write that fails after its commit still brings the new savegame: the next LOAD of it
  // finishes putting it in place, as after such a SAVE.
  const kovarn::SavegameWrite written = kovarn::write_savegame_files(base, savegame->contents);
  if (!written && !written.committed) return give(name, upload_write_failed);
  return give(name, upload_written);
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
  kovarn::make_folders(autosave_folder);
  if (!resume) remove_autosave(autosave);

  Autosaver autosaver(game_name, autosave);
  const auto play = [&](kovarn::Console& console, kovarn::WebHost& host) {
    host.set_before_wait([&autosaver] { autosaver.write(); });
    host.set_status_line(console.screen(), kovarn::status_row, kovarn::status_colour);
    autosaver.set_host(&host);
    if (resume) {
      kovarn::Game game(console, root);
      game.state.game_name = game_name;
      game.observer = &autosaver;
      if (kovarn::resume_game(game, autosave)) return;
    }
    host.type(game_name + "\r");
    kovarn::run_kovarn(console, root, &autosaver);
  };
  // A game that ended normally leaves no automatic savegame, so none is written for it.
  return kovarn::run_in_page("kovarn", play, [&](int status) {
    if (status == 0) {
      remove_autosave(autosave);
    } else {
      autosaver.write();
    }
  });
}
