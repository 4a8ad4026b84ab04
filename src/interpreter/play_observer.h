// What play lets an onlooker see, for tools that follow a game as it is played (the coverage of
// kovarn-author test): each room entered, each block run, each ITEM statement carried out, each
// line of a block or a description that runs, each time the game asks for a command (where the
// web page keeps its automatic savegame) and each picture shown (whose description the web page
// shows).
// It only looks: nothing it does changes the game.
#pragma once

#include <cstddef>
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
  // A line is carried out: a statement line of a block (END included; a line that holds no
  // statement does nothing and is not reported), an ITEM message shown, or a line of a
  // description shown or obeyed. line is its number, counted from 1, among the
  // lines of its file as the script reader splits them; the file is the current room file or
  // (in_room_file false) act.vor. Called before the line takes effect.
  virtual void line_run(bool in_room_file, std::size_t line) {
    (void)in_room_file;
    (void)line;
  }
  // The game is about to ask for the next command: once a room is shown and after every command
  // that leaves the player in it.
  virtual void awaiting_command(const Game& game) { (void)game; }
  // A statement line of the running block is about to be carried out; file is where the block
  // stands, its read position just after the line.
  virtual void statement_run(const ScriptFile& file, std::string_view line) {
    (void)file;
    (void)line;
  }
  // A picture of the game (gfx/NAME.gfx) is about to be drawn: by a room's %D directive or by
  // LOADDRAW.
  virtual void picture_shown(const std::string& name) { (void)name; }
  // A WIN (won true) or LOSE statement ended the game; "Try again?" comes next.
  virtual void game_ended(bool won) { (void)won; }
};

}  // namespace kovarn
