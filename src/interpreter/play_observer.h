// What play lets an onlooker see, for tools that follow a game as it is played (the coverage of
// kovarn-author test): each room entered, each block run and each ITEM statement carried out,
// and each time the game asks for a command (where the web page keeps its automatic savegame).
// It only looks: nothing it does changes the game.
#pragma once

#include <string>
#include <string_view>

namespace kovarn {

struct Game;
class ScriptFile;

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
  // A statement line of the running block is about to be carried out; file is where the block
  // stands, its read position just after the line.
  virtual void statement_run(const ScriptFile& file, std::string_view line) {
    (void)file;
    (void)line;
  }
  // A picture of the game (gfx/NAME.gfx) is about to be shown.
  virtual void picture_shown(const std::string& name) { (void)name; }
  // A WIN (won true) or LOSE statement ended the game; "Try again?" comes next.
  virtual void game_ended(bool won) { (void)won; }
};

}  // namespace kovarn
