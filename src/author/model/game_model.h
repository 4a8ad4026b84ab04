// A game folder read the way play reads it, without playing it: the header's script lines, every
// room file with its description, sections and blocks, the action file, the pictures and the
// saves folder. Each block knows its lines as the action runner would meet them (statements,
// ITEM message lines, the lines CHKITEM may skip) and whether a search can ever find it.
// check, map and the coverage of test are built on it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "author/model/source_file.h"
#include "interpreter/script_format.h"

namespace kovarn::author {

inline constexpr std::size_t none = static_cast<std::size_t>(-1);

// How the action runner meets one line of a block.
struct BodyLine {
  enum class Role {
    statement,        // read as a statement line (it may hold no statement and do nothing)
    first_message,    // ITEM's first message line
    second_message,   // ITEM's second message line, run as a statement when the item is given
    skipped_comment,  // a comment line right after CHKITEM: the line it skips
    conditional_end,  // an END right after CHKITEM: the block ends here or runs on
  };
  std::size_t index = 0;
  Role role = Role::statement;
  Statement statement = Statement::none;
  bool guarded = false;          // right after a CHKITEM: runs only when its condition allows
  bool after_early_end = false;  // a conditional END stands before it in the block
};

struct Block {
  std::size_t label = 0;  // the index of its label line
  std::size_t stop = 0;   // the index of the line it ends on (END, the next label) or lines.size()
  bool ended = false;     // an END ends it
  bool findable = false;  // it stands where the search for its kind of block looks
  bool first = true;      // no block with the same label comes before it there
  std::vector<std::size_t> short_items;  // ITEM lines without their two message lines
  std::vector<BodyLine> body;
};

struct Room {
  std::string name;  // the file name without ".rm"
  SourceFile source;
  bool readable = true;     // its line ends let kovarn read it as lines
  bool recognized = false;  // its first script line is the room marker
  std::size_t marker = none, title = none;
  std::size_t description = none;           // the "&DESC" line
  std::size_t description_end = none;       // the exact "%H" that ends it (or the near miss used)
  bool exact_end = false;                   // description_end is exactly "%H"
  std::size_t action = none, timer = none;  // the first "[ACTION]" and "[TIMER]" lines
  std::vector<Block> blocks;
};

struct ActionFile {
  SourceFile source;
  bool readable = true;
  std::size_t timer = none;
  std::vector<Block> blocks;
};

struct GameModel {
  std::filesystem::path folder;
  std::string shown;  // the folder as findings name it (its files are shown below it)
  std::string name;   // the game's name: the folder's own name
  std::optional<SourceFile> header;
  bool header_readable = true;
  std::vector<std::size_t> header_lines;  // the indices of its first five script lines
  std::optional<ActionFile> actions;
  std::map<std::string, Room> rooms;                          // every rooms/*.rm, by name
  std::map<std::string, std::optional<SourceFile>> pictures;  // every gfx/*.gfx, by name
  std::set<std::string> picture_descriptions;                 // the names of every gfx/*.txt
  bool saves = false;
  // The text an editor holds for some game files, by path below the folder, read instead of
  // the disk's bytes (load_source).
  std::map<std::filesystem::path, std::string> held;
  // The game files that were not read by the folder rule (a link out of the folder, a FIFO, a
  // file over the size limit, a name that cannot be used), with why.
  std::vector<GameEntry> refused;

  // The starting room's name, if the header has its third line.
  std::optional<std::string> starting_room() const;
  std::string shown_path(const std::string& relative) const;
};

// "PATH: not read: WHY" for a refused game file, as subcommands other than check say it.
std::string refused_message(const GameModel& game, const GameEntry& entry);

// Reads the game by the folder rule: nothing is read through a link out of the folder, no FIFO,
// device or socket is opened, no file over the size limit is read.
// Files the editor holds are read from held instead of the disk, and count as there when the
// disk has no file yet.
GameModel read_game(const std::filesystem::path& folder,
                    std::map<std::filesystem::path, std::string> held = {});

// Reads one game file again (relative below the folder: int.vor, act.vor, rooms/NAME.rm,
// gfx/NAME.gfx or gfx/NAME.txt), from held or the disk, leaving the rest of the model as it is.
void read_game_file_again(GameModel& game, const std::filesystem::path& relative);

// The blocks of a file: a label line ("@" or "&" first) starts one at every index in labels;
// the body follows the action runner's reading to its END.
std::vector<Block> read_blocks(const SourceFile& source, const std::vector<std::size_t>& labels);

}  // namespace kovarn::author
