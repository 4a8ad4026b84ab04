// Reading a game folder into its static model.
#include "author/model/game_model.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "author/model/findings.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// The empty test comes first because front() on an empty string is undefined. Label lines are
// chosen through this test, so code that later takes label.front() needs no test of its own.
bool is_label_text(const std::string& text) {
  return !text.empty() && (text.front() == '@' || text.front() == '&');
}

// The first script line at or after from that is exactly text.
std::size_t find_line(const SourceFile& source, std::size_t from, std::string_view text) {
  // The comparison is exact, so a line with a trailing blank does not match. A from at or past the
  // end gives none.
  for (std::size_t i = from; i < source.lines.size(); ++i) {
    if (!source.lines[i].comment() && source.lines[i].text == text) return i;
  }
  // none is the largest std::size_t, so none + 1 wraps to 0. Callers must test for it before
  // stepping past the result.
  return none;
}

// Follows the statement loop from the label line to the END that ends the block.
Block read_block(const SourceFile& source, std::size_t label, const std::set<std::size_t>& labels) {
  const std::vector<SourceLine>& lines = source.lines;
  const std::size_t n = lines.size();
  Block block;
  block.label = label;
  // This value stays when the lines run out before an END or another label. ended then stays
  // false, as it does when a label stops the block.
  block.stop = n;
  bool guarded = false;
  bool early_end = false;
  auto stops_item = [&](std::size_t at) {
    // The range test must come first: script_line gives lines.size() when no script line is left,
    // and lines[at] would then be out of bounds.
    return at >= n || lines[at].text == end_line || labels.count(at) != 0;
  };
  std::size_t i = label + 1;
  while (i < n) {
    const std::string& text = lines[i].text;
    // The guard is copied and cleared so that it covers one physical line only. With CHKITEM, a
    // comment and then END, the comment uses it up and the END closes the block.
    const bool was_guarded = guarded;
    guarded = false;
    if (was_guarded && lines[i].comment()) {
      // CHKITEM skips the next physical line, whatever it holds.
      block.body.push_back({i, BodyLine::Role::skipped_comment, Statement::none, true, early_end});
      ++i;
      continue;
    }
    if (lines[i].comment()) {
      ++i;
      continue;
    }
    // This case must come before the plain END below, which would close the block. The entry is
    // pushed before early_end is set, so only the entries after it are marked as following an
    // early end.
    if (text == end_line && was_guarded) {
      block.body.push_back({i, BodyLine::Role::conditional_end, Statement::none, true, early_end});
      early_end = true;
      ++i;
      continue;
    }
    if (text == end_line) {
      block.stop = i;
      block.ended = true;
      return block;
    }
    // A label stops the block even right after a CHKITEM. It gets no entry in body, since it
    // belongs to the block that starts there.
    if (labels.count(i) != 0) {
      block.stop = i;
      return block;
    }
    const Statement statement = statement_of(text);
    block.body.push_back({i, BodyLine::Role::statement, statement, was_guarded, early_end});
    // This holds for the next pass of the loop only. After two CHKITEM lines in a row, the second
    // is itself guarded and guards the line below it.
    guarded = statement == Statement::check_item;
    ++i;
    if (statement != Statement::item) continue;
    // ITEM reads its first message line; the second is read next, as a statement line when
    // the item is given now and as the message when it is held.
    const std::size_t item_line = block.body.back().index;
    // Comments before a message line are passed over and leave no entry. With ITEM at 10, a
    // comment at 11 and messages at 12 and 13, body gets 10, 12 and 13, and reading goes on at 14.
    const std::size_t first = source.script_line(i);
    if (stops_item(first)) {
      block.short_items.push_back(item_line);
      // The stopping line is not taken as a message. The loop meets it again at the top and ends
      // the block there, or runs out if first is n.
      i = first;
      continue;
    }
    block.body.push_back({first, BodyLine::Role::first_message, Statement::none, false, early_end});
    const std::size_t second = source.script_line(first + 1);
    if (stops_item(second)) {
      // The first message has already gone into body, so an item listed as short may still have
      // one message entry.
      block.short_items.push_back(item_line);
      i = second;
      continue;
    }
    block.body.push_back({second, BodyLine::Role::second_message, statement_of(lines[second].text),
                          false, early_end});
    i = second + 1;
  }
  return block;
}

// Marks where the blocks of a search region stand first with their label.
void mark_first(const SourceFile& source, std::vector<Block>& blocks, char kind) {
  // The set lives for one call, so each kind of label is counted apart. findable must be set
  // before this runs: a block that cannot be found keeps its default first and does not claim the
  // label. Of two findable "@A" blocks, the earlier gets true and the later false.
  std::set<std::string> seen;
  for (Block& block : blocks) {
    const std::string& label = source.lines[block.label].text;
    if (!block.findable || label.front() != kind) continue;
    block.first = seen.insert(label).second;
  }
}

// The indices come out ascending. mark_first relies on that file order to tell which of two equal
// labels stands first.
std::vector<std::size_t> label_lines(const SourceFile& source, std::size_t from) {
  std::vector<std::size_t> labels;
  for (std::size_t i = from; i < source.lines.size(); ++i) {
    if (!source.lines[i].comment() && is_label_text(source.lines[i].text)) labels.push_back(i);
  }
  return labels;
}

// substr cuts the length to what is there, so a text shorter than start compares unequal instead
// of throwing.
bool begins_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Fills the room from the top of the file down and returns early where a needed line is absent,
// leaving the later fields at their defaults. Blocks and sections are kept as indices into
// source.lines, not pointers, so they stay valid when the Room is moved.
Room read_room(std::string name, SourceFile source) {
  Room room;
  room.name = std::move(name);
  room.source = std::move(source);
  const SourceFile& file = room.source;
  room.readable = !file.lf_only();
  if (!room.readable) return room;
  room.marker = file.script_line(0);
  if (room.marker >= file.lines.size()) {
    room.marker = none;
    return room;
  }
  // A wrong marker is only recorded; the rest of the room is still read.
  room.recognized = file.lines[room.marker].text == room_marker;
  room.title = file.script_line(room.marker + 1);
  if (room.title >= file.lines.size()) {
    room.title = none;
    return room;
  }
  room.description = find_line(file, room.title + 1, description_start);
  const std::size_t shown_from = room.description != none ? room.description + 1 : room.title + 1;
  // An exact end anywhere below wins over a near miss, even one that stands before it.
  room.description_end = find_line(file, shown_from, description_end);
  room.exact_end = room.description_end != none;
  if (!room.exact_end) {
    // A near miss ("%H" and blanks) is taken as the end meant, so the rest is still checked.
    for (std::size_t i = shown_from; i < file.lines.size(); ++i) {
      if (!file.lines[i].comment() && begins_with(file.lines[i].text, description_end)) {
        room.description_end = i;
        break;
      }
    }
  }
  // Both sections are searched from the top of the file, so a matching line inside the description
  // counts too.
  room.action = find_line(file, 0, action_section);
  room.timer = find_line(file, 0, timer_section);
  // Labels are taken only from below the description, whose start line begins with "&" and would
  // pass for a label. With its end at 6, reading starts at 7. A description that starts but has no
  // end leaves no blocks at all; with neither start nor end, reading starts below the title.
  const std::size_t after = room.description_end != none ? room.description_end + 1
                            : room.description != none   ? file.lines.size()
                                                         : room.title + 1;
  room.blocks = read_blocks(file, label_lines(file, after));
  for (Block& block : room.blocks) {
    const std::string& label = file.lines[block.label].text;
    if (label.front() == '@') {
      // There is no upper bound: an "@" label below the timer section is still findable if it
      // stands after the action line.
      block.findable = room.action != none && block.label > room.action;
    } else {
      // Labels starting "&$" are left out here and are the only "&" labels that read_actions
      // accepts. The size test lets a lone "&" through without reading a second character.
      block.findable =
          room.timer != none && block.label > room.timer && (label.size() < 2 || label[1] != '$');
    }
  }
  mark_first(file, room.blocks, '@');
  mark_first(file, room.blocks, '&');
  return room;
}

// Unlike a room, this file has no marker, title or description to pass, so labels are collected
// from its first line. An "@" label is findable anywhere, an "&" label only below the timer line
// and with "$" as its second character.
ActionFile read_actions(SourceFile source) {
  ActionFile actions;
  actions.source = std::move(source);
  const SourceFile& file = actions.source;
  actions.readable = !file.lf_only();
  if (!actions.readable) return actions;
  actions.timer = find_line(file, 0, timer_section);
  actions.blocks = read_blocks(file, label_lines(file, 0));
  for (Block& block : actions.blocks) {
    const std::string& label = file.lines[block.label].text;
    block.findable =
        label.front() == '@' || (actions.timer != none && block.label > actions.timer &&
                                 label.size() > 1 && label[1] == '$');
  }
  mark_first(file, actions.blocks, '@');
  mark_first(file, actions.blocks, '&');
  return actions;
}

// The files of a game's subfolder with the given extension, by name without it, in name order,
// as paths relative to the game folder.
std::vector<std::pair<std::string, fs::path>> files_in(const fs::path& game_folder,
                                                       const fs::path& subfolder,
                                                       std::string_view extension) {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code error;
  // The error_code forms keep this from throwing on file system errors: a missing subfolder gives
  // an empty list, and a failure midway keeps the files found so far.
  for (fs::directory_iterator it(game_folder / subfolder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == extension) {
      files.emplace_back(it->path().stem().string(), subfolder / it->path().filename());
    }
  }
  // Directory order is unspecified, and the binary search in game_files_in needs a sorted list.
  std::sort(files.begin(), files.end());
  return files;
}

// A game file by the folder rule; one that is there but refused is noted in the game.
std::optional<SourceFile> load_game_file(GameModel& game, const fs::path& relative) {
  const auto held = game.held.find(relative);
  SourceRead read = load_source(game.folder, relative, game.shown_path(relative.string()),
                                held != game.held.end() ? &held->second : nullptr);
  // A missing file is not noted as refused. The caller gets an empty optional in both cases.
  if (read.fault != EntryFault::none && read.fault != EntryFault::missing) {
    game.refused.push_back({relative, read.fault});
  }
  return std::move(read.source);
}

// The files of files_in and those the editor holds there that the disk lacks.
std::vector<std::pair<std::string, fs::path>> game_files_in(const GameModel& game,
                                                            const fs::path& subfolder,
                                                            std::string_view extension) {
  std::vector<std::pair<std::string, fs::path>> files = files_in(game.folder, subfolder, extension);
  for (const auto& [relative, text] : game.held) {
    if (relative.parent_path() != subfolder || relative.extension() != extension) continue;
    std::pair<std::string, fs::path> entry{relative.stem().string(), relative};
    const auto at = std::lower_bound(files.begin(), files.end(), entry);
    // Inserting at the lower bound keeps the list sorted for the next search, and a file that is
    // also on disk is not listed twice.
    if (at == files.end() || *at != entry) files.insert(at, std::move(entry));
  }
  return files;
}

// Resets all three header fields first, because read_game_file_again calls it on a model already
// filled. Without a header, header_readable stays true and header_lines empty; a header with only
// LF line ends also leaves header_lines empty.
void read_header(GameModel& game) {
  game.header = load_game_file(game, "int.vor");
  game.header_lines.clear();
  game.header_readable = true;
  if (!game.header) return;
  game.header_readable = !game.header->lf_only();
  for (std::size_t i = game.header->script_line(0);
       game.header_readable && i < game.header->lines.size() &&
       game.header_lines.size() < static_cast<std::size_t>(header_lines);
       i = game.header->script_line(i + 1)) {
    game.header_lines.push_back(i);
  }
}

// For held text only the name is tested, so a description not yet on disk can count. The text
// itself is not loaded in either case.
bool readable_description(const GameModel& game, const fs::path& relative) {
  return game.held.count(relative) != 0
             ? is_game_name(relative.string())
             : game_entry_fault(game.folder, relative) == EntryFault::none;
}

}  // namespace

// Gives one block per label, in the order of labels. The set is there for quick lookup while each
// block is read, and it must hold the other labels too, or a block would run on into the next one.
std::vector<Block> read_blocks(const SourceFile& source, const std::vector<std::size_t>& labels) {
  const std::set<std::size_t> label_set(labels.begin(), labels.end());
  std::vector<Block> blocks;
  for (std::size_t label : labels) blocks.push_back(read_block(source, label, label_set));
  return blocks;
}

std::optional<std::string> GameModel::starting_room() const {
  // The size test also covers a header that could not be read as lines, since its header_lines is
  // empty.
  if (!header || header_lines.size() < 3) return std::nullopt;
  return header->lines[header_lines[2]].text;
}

std::string GameModel::shown_path(const std::string& relative) const {
  // The path is tidied by its text alone, without touching the disk: "." and "rooms/a.rm" give
  // "rooms/a.rm".
  return (fs::path(shown) / relative).lexically_normal().string();
}

std::string refused_message(const GameModel& game, const GameEntry& entry) {
  return invisibles_named(game.shown_path(entry.relative.string())) +
         ": not read: " + describe(entry.fault);
}

GameModel read_game(const fs::path& folder, std::map<fs::path, std::string> held) {
  GameModel game;
  game.folder = folder;
  game.shown = folder.string();
  // folder, shown and held must be set before the first load_game_file call, which uses all three.
  game.held = std::move(held);
  fs::path normal = folder.lexically_normal();
  // A trailing slash leaves an empty file name: "games/demo/" is cut to "games/demo", and the name
  // becomes "demo". A path such as "." names no folder, so it is resolved on disk below.
  if (normal.filename().empty()) normal = normal.parent_path();
  game.name = normal.filename().string();
  if (game.name.empty() || game.name == "." || game.name == "..") {
    std::error_code error;
    game.name = fs::weakly_canonical(folder, error).filename().string();
  }

  read_header(game);
  if (std::optional<SourceFile> actions = load_game_file(game, "act.vor")) {
    game.actions = read_actions(*std::move(actions));
  }
  for (const auto& [name, relative] : game_files_in(game, "rooms", ".rm")) {
    std::optional<SourceFile> source = load_game_file(game, relative);
    if (source) game.rooms.emplace(name, read_room(name, *std::move(source)));
  }
  for (const auto& [name, relative] : game_files_in(game, "gfx", ".gfx")) {
    // A picture the folder rule refuses is no picture, as for kovarn.
    if (std::optional<SourceFile> source = load_game_file(game, relative)) {
      game.pictures.emplace(name, std::move(source));
    }
  }
  for (const auto& [name, relative] : game_files_in(game, "gfx", ".txt")) {
    // Only the name is kept, and a description that fails the test is not added to refused.
    if (readable_description(game, relative)) game.picture_descriptions.insert(name);
  }
  std::error_code error;
  game.saves = fs::is_directory(folder / "saves", error);
  return game;
}

void read_game_file_again(GameModel& game, const fs::path& relative) {
  // The old refusal goes first, so a file that can now be read is no longer listed and one still
  // refused is not listed twice.
  std::erase_if(game.refused, [&](const GameEntry& entry) { return entry.relative == relative; });
  const std::string name = relative.stem().string();
  const fs::path folder = relative.parent_path();
  if (relative == "int.vor") {
    read_header(game);
  } else if (relative == "act.vor") {
    game.actions.reset();
    if (std::optional<SourceFile> actions = load_game_file(game, relative)) {
      game.actions = read_actions(*std::move(actions));
    }
  } else if (folder == "rooms" && relative.extension() == ".rm") {
    // emplace does not replace an existing key, so the old room must be erased first. This also
    // drops a room whose file is gone or now refused.
    game.rooms.erase(name);
    if (std::optional<SourceFile> source = load_game_file(game, relative)) {
      game.rooms.emplace(name, read_room(name, *std::move(source)));
    }
  } else if (folder == "gfx" && relative.extension() == ".gfx") {
    game.pictures.erase(name);
    if (std::optional<SourceFile> source = load_game_file(game, relative)) {
      game.pictures.emplace(name, std::move(source));
    }
  } else if (folder == "gfx" && relative.extension() == ".txt") {
    game.picture_descriptions.erase(name);
    std::error_code error;
    if ((game.held.count(relative) != 0 || fs::exists(game.folder / relative, error)) &&
        readable_description(game, relative)) {
      game.picture_descriptions.insert(name);
    }
  }
}

}  // namespace kovarn::author
