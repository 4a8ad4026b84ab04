// The one record of the running game, and the context every interpreter procedure works on:
// the console, the root folder that holds the game folders and the working files, the game
// record, the inventory and timers (held in memory and written through to their files), the
// pictures drawn so far and the current room file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "drawing/drawing.h"
#include "files/file_store.h"
#include "files/kept_file.h"
#include "files/line_file.h"
#include "files/script_file.h"
#include "interpreter/play_observer.h"

namespace kovarn {

struct GameState {
  std::string game_name;      // exactly as typed; names the game folder
  std::string room_name;      // the room the player is in, as passed to enter_room
  std::string room_title;     // the second script line of that room's file
  std::string prompt_prefix;  // the fourth script line of int.vor, printed before "> "
  std::int16_t score = 0;
  std::int16_t max_score = 0;
  std::int16_t steps = 0;
};

// The working files' names in the root folder, and the scratch files they are replaced through.
inline constexpr const char* inventory_file = "inv";
inline constexpr const char* inventory_scratch = "tmpinv";
inline constexpr const char* timer_file = "tim";
inline constexpr const char* timer_scratch = "tmptim";

struct Game {
  // root is the folder the player plays in: game folders, welcome picture and working files
  // are found in it (the programs pass the current directory). The store holds the files
  // below it: the disk, unless the game is played in memory or read in place.
  Game(Console& c, std::filesystem::path root_folder, FileStore& file_store = disk_store())
      : console(c),
        root(std::move(root_folder)),
        files(file_store),
        inventory(root / inventory_file, root / inventory_scratch, files),
        timers(root / timer_file, root / timer_scratch, files) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Console& console;
  const std::filesystem::path root;
  FileStore& files;
  GameState state;
  LineFile inventory;  // `inv`
  LineFile timers;     // `tim`
  PictureCache pictures;
  KeptScriptFile action_file;           // act.vor, kept open between commands
  std::optional<ScriptFile> room_file;  // the current room file, open while the player is there
  PlayObserver* observer = nullptr;     // told what play does, when someone follows it

  // The game folder's path as game_folder() last made it, and the game name it was made for:
  // made again only when the name changes, since every room and picture is looked up in it.
  struct FolderPlace {
    bool made = false;
    std::string game_name;
    std::filesystem::path folder;
  };
  mutable FolderPlace folder_place;
};

}  // namespace kovarn
