// What play lets an onlooker see, for tools that follow a game as it is played (the coverage of
// kovarn-author test): each room entered, each block run and each ITEM statement carried out,
// each time the game asks for a command (where the web page keeps its automatic savegame) and
// each picture shown (whose description the web page shows).
// It only looks: nothing it does changes the game.
#pragma once

#include <string>

namespace kovarn {

struct Game;

class PlayObserver {
 public:
  virtual ~PlayObserver() = default;
  // A room file was recognized and the room is being shown.
  virtual void room_entered(const std::string& room) = 0;
  // The block with this label line was found and starts to run: in the current room file, or
  // (from_room_file false) in act.vor.
  virtual void block_run(const std::string& label, bool from_room_file) = 0;
  // An ITEM statement of the running block, with its item.
  virtual void item_statement(const std::string& item) = 0;
  // The game is about to ask for the next command: once a room is shown and after every command
  // that leaves the player in it.
  virtual void awaiting_command(const Game& game) { (void)game; }
  // A picture of the game (gfx/NAME.gfx) is drawn: by a room's %D directive or by LOADDRAW.
  virtual void picture_shown(const std::string& name) { (void)name; }
};

}  // namespace kovarn
