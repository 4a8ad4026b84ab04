// The games of the workspace, their open files, findings and positions.
#include "author/lsp/workspace.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>
#include <utility>

#include "author/check/check.h"
#include "author/check/check_folder.h"
#include "author/check/checks.h"
#include "author/model/game_facts.h"
#include "files/game_folder.h"
#include "files/whole_file.h"

namespace kovarn::author::lsp {

namespace fs = std::filesystem;

namespace {

// How deep below a workspace folder game folders are looked for.
constexpr int game_search_depth = 3;

// symlink_status looks at the entry itself, so a link to a folder does not count as one and the
// search cannot run in a circle through links. A path that cannot be looked at gives another type,
// hence false.
bool is_folder(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// The header may be a plain file or a link, and a link is taken without looking at what it points
// to. A folder named int.vor does not count.
bool holds_header(const fs::path& folder) {
  std::error_code error;
  const fs::file_type type = fs::symlink_status(folder / "int.vor", error).type();
  return type == fs::file_type::regular || type == fs::file_type::symlink;
}

// The code of a finding's kind: its message without quoted text and numbers, up to the first
// colon, as a few words joined by "-".
std::string kind_code(const std::string& message) {
  // For example, item "lamp" is given nowhere: see above becomes "item-is-given-nowhere". The
  // quoted name is skipped and the colon ends the scan, so findings that differ in names or
  // numbers share one code.
  std::string code;
  bool quoted = false;
  int words = 0;
  bool in_word = false;
  for (const char c : message) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == ':' || c == '(') break;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      if (!in_word) {
        // A seventh word ends the code before its first letter is added, so a code holds six words
        // at most.
        if (words == 6) break;
        if (!code.empty()) code += '-';
        ++words;
      }
      code += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    in_word = letter;
  }
  return code.empty() ? "finding" : code;
}

// The numbers are the Language Server Protocol's severities: 1 error, 2 warning, 3 information.
// build_diagnostics tells notes from possible causes by the 3, so the two must change together.
int severity_of(Severity severity) {
  switch (severity) {
    case Severity::error:
      return 1;
    case Severity::warning:
      return 2;
    case Severity::note:
      break;
  }
  return 3;
}

constexpr std::string_view follows_prefix = "may follow from ";

// "may follow from PATH:LINE: why": the cause's file and line, and why.
bool knock_on(const Finding& finding, std::string& file, int& line, std::string& why) {
  if (finding.severity != Severity::note || !finding.message.starts_with(follows_prefix)) {
    return false;
  }
  const std::string rest = finding.message.substr(follows_prefix.size());
  const std::size_t end = rest.find(": ");
  if (end == std::string::npos) return false;
  const std::size_t colon = rest.rfind(':', end - 1);
  if (colon == std::string::npos) return false;
  file = rest.substr(0, colon);
  line = std::atoi(rest.c_str() + colon + 1);
  why = rest.substr(end + 2);
  return true;
}

// The end of the word that begins at from: in "go lamp", 3 gives 7. When from stands on a space,
// one byte is taken so that the mark has some width, but never past the end of the line.
std::size_t token_end(std::string_view bytes, std::size_t from) {
  std::size_t end = from;
  while (end < bytes.size() && bytes[end] != ' ') ++end;
  return end == from ? std::min(bytes.size(), from + 1) : end;
}

}  // namespace

void Workspace::add_workspace_folder(const fs::path& folder) {
  const fs::path root = folder.lexically_normal();
  // Folders still to visit, with their depth below the root. A list instead of recursion keeps the
  // depth limit in one place.
  std::vector<std::pair<fs::path, int>> pending{{root, 0}};
  while (!pending.empty()) {
    const auto [at, depth] = pending.back();
    pending.pop_back();
    // The search does not go below a game folder, so a game lying inside another one is not found
    // here.
    if (holds_header(at)) {
      add_game(at);
      continue;
    }
    // Folders at depth 3 are still tested for a header above, but their own subfolders are not
    // listed.
    if (depth == game_search_depth) continue;
    std::error_code error;
    std::vector<fs::path> below;
    // A folder that cannot be listed ends its loop without an exception, and whatever was listed
    // before the error is still searched.
    for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error)) {
      if (is_folder(it->path())) below.push_back(it->path());
    }
    // Directory order differs between systems, so sorting makes the order of visits repeatable. As
    // pending is taken from its back, the last name is visited first.
    std::sort(below.begin(), below.end());
    for (const fs::path& path : below) pending.emplace_back(path, depth + 1);
  }
}

// A known game is returned as it stands, without reading it again. References and pointers to it
// stay good while more games are added, since a std::map does not move its elements; place and
// game_of_file rely on that.
Game& Workspace::add_game(const fs::path& folder) {
  const auto known = games_.find(folder);
  if (known != games_.end()) return known->second;
  std::map<fs::path, std::string> held;
  for (const auto& [uri, document] : documents_) {
    if (document.game == folder) held.emplace(document.relative, bytes_of_text(document.text));
  }
  Game& game = games_[folder];
  game.folder = folder;
  game.edit() = read_game(folder, std::move(held));
  for (const std::string& relative : game_files(game.model())) {
    game.names[relative] = names_in_file(game.model(), relative);
  }
  return game;
}

Game* Workspace::game_of_file(const fs::path& file, std::string& relative) {
  // The game is told from the path alone: "cave/rooms/hall.vor" gives the folder "cave" and the
  // relative name "rooms/hall.vor". Normalising first keeps one folder from being known under two
  // spellings such as "cave" and "x/../cave".
  const fs::path path = file.lexically_normal();
  fs::path folder;
  const std::string name = path.filename().string();
  const std::string parent = path.parent_path().filename().string();
  if (name == "int.vor" || name == "act.vor") {
    folder = path.parent_path();
    relative = name;
  } else if (parent == "rooms" || parent == "gfx" || parent == "tests") {
    folder = path.parent_path().parent_path();
    relative = parent + "/" + name;
  } else {
    return nullptr;
  }
  // A folder called rooms, gfx or tests may belong to something else, so an unknown game needs its
  // header on disk. int.vor itself is let through, so a header the editor holds but has not saved
  // yet already makes a game. relative may be set even when nullptr is returned.
  if (games_.count(folder) == 0 && !holds_header(folder) && name != "int.vor") return nullptr;
  return &add_game(folder);
}

void Workspace::reread(Game& game, const std::string& relative) {
  // The file's outline findings at the whole check's text, once, before it changes.
  if (game.large && game.checked != UINT64_MAX && game.outline_base.count(relative) == 0) {
    game.outline_base[relative] = outline_findings(game, relative);
  }
  // The callers put the editor's text into held, or take it out, before they call reread. edit()
  // copies the model first if a background snapshot still shares it, so that work goes on reading
  // the old text.
  read_game_file_again(game.edit(), relative);
  // A file the model no longer has must lose its names too, or use_at and uses_of would still find
  // uses in it.
  if (game_source(game.model(), relative) != nullptr) {
    game.names[relative] = names_in_file(game.model(), relative);
  } else {
    game.names.erase(relative);
  }
  // The new number makes any whole check begun on the earlier model out of date; take_whole_check
  // drops such a result.
  ++game.generation;
  // The outline is brought up to date after the model was reread, because outline_file copies from
  // the model. A small game has no outline and is simply checked whole again.
  if (game.large) {
    outline_file(game, relative);
    game.pending.insert(relative);
  }
  game.dirty.insert(relative);
  // The search's findings hold until the next search, but not in the file that changed.
  const std::string shown = game.model().shown_path(relative);
  std::erase_if(game.search_findings,
                [&](const Finding& finding) { return finding.file == shown; });
  game.walkthrough.clear();
}

void Workspace::set_held(Document& document) {
  // The lines are views into text, so they must be split again after every change of it; until
  // then they may point at freed memory.
  document.lines = split_lines(document.text);
  if (document.game.empty()) return;
  Game& game = games_.at(document.game);
  game.edit().held[document.relative] = bytes_of_text(document.text);
  reread(game, document.relative);
}

void Workspace::open_document(const std::string& uri, std::string text, int version) {
  Document& document = documents_[uri];
  document.uri = uri;
  document.text = std::move(text);
  document.version = version;
  const std::string path = path_of_uri(uri);
  std::string relative;
  Game* game = path.empty() ? nullptr : game_of_file(path, relative);
  // game_of_file may read the whole game from disk here. set_held then lays the editor's text over
  // the file, so the order matters.
  if (game != nullptr) {
    document.game = game->folder;
    document.relative = relative;
  }
  set_held(document);
}

void Workspace::change(const std::string& uri, const json& changes, int version) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  Document& document = found->second;
  // The changes build on one another: each range counts in the text the changes before it left.
  // That is why the lines are split again inside the loop, while the game is reread just once,
  // after the last change.
  for (const json& change : changes) {
    const std::string& text = change.at("text").get_ref<const std::string&>();
    if (!change.contains("range")) {
      document.text = text;
      document.lines = split_lines(document.text);
      continue;
    }
    auto offset = [&](const json& position) {
      const auto line = position.at("line").get<std::size_t>();
      const auto character = position.at("character").get<std::size_t>();
      // A position below the last line means the end of the text, so an edit there appends.
      if (line >= document.lines.size()) return document.text.size();
      const std::string_view line_text = document.lines[line];
      const std::size_t start = static_cast<std::size_t>(line_text.data() - document.text.data());
      return start + offset_of_position(line_text, character, encoding);
    };
    const std::size_t start = offset(change.at("range").at("start"));
    // A range whose end lies before its start becomes empty at the start, which makes the edit a
    // plain insertion and keeps the unsigned length from wrapping.
    const std::size_t end = std::max(start, offset(change.at("range").at("end")));
    document.text.replace(start, end - start, text);
    document.lines = split_lines(document.text);
  }
  document.version = version;
  set_held(document);
}

void Workspace::close(const std::string& uri) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  // The document is moved out before it is erased, as its game and relative name are still needed
  // below.
  const Document document = std::move(found->second);
  documents_.erase(found);
  if (document.game.empty()) return;
  Game& game = games_.at(document.game);
  // With the held text gone, the reread goes back to the file as the disk has it, and unsaved
  // edits leave the model.
  game.edit().held.erase(document.relative);
  reread(game, document.relative);
}

void Workspace::file_changed(const std::string& uri) {
  if (documents_.count(uri) != 0) return;  // the editor's text stands for it
  const std::string path = path_of_uri(uri);
  std::string relative;
  Game* game = path.empty() ? nullptr : game_of_file(path, relative);
  if (game != nullptr) reread(*game, relative);
}

Document* Workspace::document(const std::string& uri) {
  const auto found = documents_.find(uri);
  return found != documents_.end() ? &found->second : nullptr;
}

namespace {

// A room or picture as the outline holds it: its name, where it stands and what kovarn makes of
// its first lines, without its lines.
Room outline_room(const Room& room) {
  Room stub;
  stub.name = room.name;
  stub.source.file = room.source.file;
  stub.source.relative = room.source.relative;
  stub.source.shown = room.source.shown;
  stub.readable = room.readable;
  stub.recognized = room.recognized;
  return stub;
}

std::optional<SourceFile> outline_picture(const std::optional<SourceFile>& picture) {
  // An entry without a picture stays without one, so the outline keeps the difference between a
  // name with a source and a name without.
  if (!picture) return std::nullopt;
  SourceFile stub;
  stub.file = picture->file;
  stub.relative = picture->relative;
  stub.shown = picture->shown;
  return stub;
}

// File and line are left out on purpose: a finding that merely moved when lines were added above
// it must still be matched with its older self.
std::string finding_key(const Finding& finding) {
  return std::to_string(static_cast<int>(finding.severity)) + finding.message;
}

// The findings of a check over the outline, corrected: a finding the outline gave at the whole
// check's text that the whole check did not give is left out wherever it stands now (such as an
// item the outline finds given nowhere, being given in a room it holds without its lines), and
// those the whole check gave that the outline did not are kept.
std::vector<Finding> corrected(std::vector<Finding> now, const std::vector<Finding>& base,
                               const std::vector<Finding>& whole) {
  // Say the base gave A and B, the whole check B and C, and the text now gives A, B and D. B pairs
  // off, A is known to come from the outline alone, and C is what the outline misses. The result
  // is B, C and D. A multiset is used because one message may occur several times, and each
  // occurrence pairs off once.
  std::multiset<std::string> whole_keys;
  std::set<std::string> outline_only;
  for (const Finding& finding : whole) whole_keys.insert(finding_key(finding));
  for (const Finding& finding : base) {
    const auto found = whole_keys.find(finding_key(finding));
    if (found != whole_keys.end()) {
      whole_keys.erase(found);
    } else {
      outline_only.insert(finding_key(finding));
    }
  }
  std::vector<Finding> out;
  for (Finding& finding : now) {
    if (outline_only.count(finding_key(finding)) == 0) out.push_back(std::move(finding));
  }
  // What is left in whole_keys the outline could not find. These findings are copied as the whole
  // check gave them, line included, until the next whole check replaces them.
  for (const Finding& finding : whole) {
    const auto found = whole_keys.find(finding_key(finding));
    if (found == whole_keys.end()) continue;
    whole_keys.erase(found);
    out.push_back(finding);
  }
  sort_findings(out);
  return out;
}

}  // namespace

void Workspace::whole_check(Game& game) {
  const auto start = std::chrono::steady_clock::now();
  game.findings = check_game(game.model(), every_finding);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  // The time of this check decides how the game is treated from now on: with the default limit of
  // 5 ms, 3 ms leaves it small and 8 ms makes it large. Once large it stays so, since
  // update_findings does not come back here for it and take_whole_check leaves the flag alone.
  game.large = took.count() > whole_check_ms;
  game.checked = game.generation;
  // These hold what changed since the last whole check, measured against its text. With new
  // findings they would correct against the wrong base, so they go together.
  game.scoped.clear();
  game.outline_base.clear();
  game.pending.clear();
  game.all_dirty = true;
  if (!game.large) return;
  GameModel& outline = game.outline;
  const GameModel& model = game.model();
  outline = GameModel{};
  outline.folder = model.folder;
  outline.shown = model.shown;
  outline.name = model.name;
  outline.header = model.header;
  outline.header_readable = model.header_readable;
  outline.header_lines = model.header_lines;
  outline.actions = model.actions;
  outline.picture_descriptions = model.picture_descriptions;
  outline.saves = model.saves;
  outline.refused = model.refused;
  for (const auto& [name, room] : model.rooms) outline.rooms.emplace(name, outline_room(room));
  for (const auto& [name, picture] : model.pictures) {
    outline.pictures.emplace(name, outline_picture(picture));
  }
}

void Workspace::outline_file(Game& game, const std::string& relative) {
  GameModel& outline = game.outline;
  const GameModel& model = game.model();
  const std::string name = fs::path(relative).stem().string();
  if (relative == "int.vor") {
    outline.header = model.header;
    outline.header_readable = model.header_readable;
    outline.header_lines = model.header_lines;
  } else if (relative == "act.vor") {
    outline.actions = model.actions;
  } else if (relative.starts_with("rooms/")) {
    // Erased first because emplace does not replace an existing entry, and because a room whose
    // file is gone must vanish from the outline as well. The name is the stem: "rooms/hall.vor"
    // gives "hall".
    outline.rooms.erase(name);
    const auto room = model.rooms.find(name);
    if (room != model.rooms.end()) outline.rooms.emplace(name, outline_room(room->second));
  } else if (relative.ends_with(".gfx")) {
    outline.pictures.erase(name);
    const auto picture = model.pictures.find(name);
    if (picture != model.pictures.end()) {
      outline.pictures.emplace(name, outline_picture(picture->second));
    }
  } else {
    outline.picture_descriptions = model.picture_descriptions;
  }
  outline.refused = model.refused;
}

std::vector<Finding> Workspace::outline_findings(Game& game, const std::string& relative) {
  GameModel& outline = game.outline;
  const std::string name = fs::path(relative).stem().string();
  // The file itself, whole, in place of its outline while it is checked.
  std::optional<Room> room_outline;
  std::optional<std::optional<SourceFile>> picture_outline;
  // The outline must hold the same names as the model, or at() throws. whole_check and
  // outline_file keep them alike, and reread calls this before either of the two changes.
  if (const auto room = game.model().rooms.find(name);
      relative.starts_with("rooms/") && room != game.model().rooms.end()) {
    room_outline = std::exchange(outline.rooms.at(name), room->second);
  }
  if (const auto picture = game.model().pictures.find(name);
      relative.ends_with(".gfx") && picture != game.model().pictures.end()) {
    picture_outline = std::exchange(outline.pictures.at(name), picture->second);
  }
  // The facts are gathered after the swap, so what the file itself gives and uses is counted from
  // its full lines.
  const GameFacts facts = gather_facts(outline);
  FindingList list(every_finding);
  for (const Check check : game_checks()) {
    // The folder's entries do not change with a file's text.
    if (check != &check_folder_entries) check(outline, facts, list);
  }
  // The stubs must go back, or the outline would grow by a full file with every edit and later
  // findings would no longer compare with their base.
  if (room_outline) outline.rooms.at(name) = *std::move(room_outline);
  if (picture_outline) outline.pictures.at(name) = *std::move(picture_outline);
  const std::string shown = outline.shown_path(relative);
  std::vector<Finding> findings;
  for (Finding& finding : list.take()) {
    // Findings in other files are dropped, since those files stand here without their lines.
    if (finding.file == shown) findings.push_back(std::move(finding));
  }
  return findings;
}

void Workspace::update_findings() {
  for (auto& [folder, game] : games_) {
    // A game not checked yet is checked whole in the foreground, since only the time that takes
    // shows whether it is large. After that a small game is checked whole at each change, a large
    // one by its pending files.
    if (game.checked == UINT64_MAX || (!game.large && game.checked != game.generation)) {
      whole_check(game);
      continue;
    }
    for (const std::string& relative : game.pending) {
      std::vector<Finding> whole;
      const std::string shown = game.model().shown_path(relative);
      for (const Finding& finding : game.findings) {
        if (finding.file == shown) whole.push_back(finding);
      }
      game.scoped[relative] =
          corrected(outline_findings(game, relative), game.outline_base[relative], whole);
      game.dirty.insert(relative);
    }
    game.pending.clear();
  }
}

bool Workspace::whole_check_wanted(const Game& game) const {
  return game.large && game.checked != game.generation;
}

void Workspace::take_whole_check(const fs::path& folder, std::uint64_t generation,
                                 std::vector<Finding> findings) {
  const auto found = games_.find(folder);
  // If a check began at generation 7 and an edit has made it 8, its findings fit a text that is
  // gone and are dropped. checked then stays behind, so whole_check_wanted still asks for a new
  // check.
  if (found == games_.end() || found->second.generation != generation) return;
  Game& game = found->second;
  game.findings = std::move(findings);
  game.checked = generation;
  // The findings now cover the edits, so the corrections made since the last whole check are
  // dropped. The outline needs no rebuilding, as reread kept it in step.
  game.scoped.clear();
  game.outline_base.clear();
  game.pending.clear();
  game.all_dirty = true;
}

void Workspace::take_search(Game& game, std::vector<Finding> findings, std::string walkthrough) {
  game.search_findings = std::move(findings);
  game.walkthrough = std::move(walkthrough);
  // The search may have found something in any file, and files with findings from the previous
  // search may now have none, so all are built again.
  game.all_dirty = true;
}

std::string Workspace::uri(const Game& game, const std::string& relative) const {
  return uri_of_path((game.folder / relative).lexically_normal().string());
}

std::string Workspace::line_text(const Game& game, const std::string& relative, int line) const {
  if (line < 0) return "";
  const auto document = documents_.find(uri(game, relative));
  // An open document answers from the editor's own lines, a closed one from the model, whose bytes
  // are turned into text.
  if (document != documents_.end()) {
    const Document& open = document->second;
    return static_cast<std::size_t>(line) < open.lines.size() ? std::string(open.lines[line]) : "";
  }
  const SourceFile* source = game_source(game.model(), relative);
  if (source == nullptr) return "";
  // The model's lines are found by their number, counted from 1, not by their index, so the
  // numbers must ascend. A number the model has no line for gives an empty text.
  const auto at = std::lower_bound(
      source->lines.begin(), source->lines.end(), line + 1,
      [](const SourceLine& source_line, int number) { return source_line.number < number; });
  if (at == source->lines.end() || at->number != line + 1) return "";
  return text_of_bytes(std::string_view(at->text).substr(0, at->text.find('\n')));
}

int Workspace::line_count(const Game& game, const std::string& relative) const {
  const auto document = documents_.find(uri(game, relative));
  if (document != documents_.end()) return static_cast<int>(document->second.lines.size());
  const SourceFile* source = game_source(game.model(), relative);
  return source == nullptr || source->lines.empty() ? 1 : source->lines.back().number;
}

json Workspace::position(const Game& game, const std::string& relative, int line,
                         std::size_t column) const {
  const std::string text = line_text(game, relative, line);
  return {{"line", std::max(line, 0)}, {"character", position_of_column(text, column, encoding)}};
}

json Workspace::range(const Game& game, const std::string& relative, int line, std::size_t start,
                      std::size_t end) const {
  return {{"start", position(game, relative, line, start)},
          {"end", position(game, relative, line, end)}};
}

// Turns an index into the model's lines into the editor's line: a line numbered 12 is 11 there. An
// index out of range gives 0, the first line.
int Workspace::editor_line(const Game& game, const std::string& relative, std::size_t index) const {
  const SourceFile* source = game_source(game.model(), relative);
  if (source == nullptr || index >= source->lines.size()) return 0;
  return source->lines[index].number - 1;
}

json Workspace::use_range(const Game& game, const std::string& relative, const NameUse& use) const {
  return range(game, relative, editor_line(game, relative, use.index), use.start, use.end);
}

std::optional<FilePlace> Workspace::place(const std::string& uri, const json& position) {
  const std::string path = path_of_uri(uri);
  std::string relative;
  Game* game = path.empty() ? nullptr : game_of_file(path, relative);
  if (game == nullptr) return std::nullopt;
  FilePlace place;
  place.game = game;
  place.relative = relative;
  place.line = position.at("line").get<int>();
  // The editor counts characters in the agreed encoding, the names and findings bytes, so the
  // column is turned with the text of that very line.
  place.column = column_of_position(line_text(*game, relative, place.line),
                                    position.at("character").get<std::size_t>(), encoding);
  return place;
}

std::optional<std::string> Workspace::file_bytes(const Game& game,
                                                 const std::string& relative) const {
  // The held text comes first, so unsaved edits count. Otherwise the disk is read at this moment,
  // not taken from the model.
  const auto held = game.model().held.find(relative);
  if (held != game.model().held.end()) return held->second;
  GameFileRead read = read_game_file(game.folder, relative);
  return read.bytes;
}

const NameUse* Workspace::use_at(const FilePlace& place) const {
  const auto names = place.game->names.find(place.relative);
  if (names == place.game->names.end()) return nullptr;
  for (const NameUse& use : names->second) {
    // Both ends count, so a cursor just behind the last letter still finds the name: a use from 4
    // to 8 answers to columns 4 through 8. The pointer leads into game.names and is good until
    // that file is reread.
    if (editor_line(*place.game, place.relative, use.index) == place.line &&
        use.start <= place.column && place.column <= use.end) {
      return &use;
    }
  }
  return nullptr;
}

std::vector<std::pair<std::string, const NameUse*>> Workspace::uses_of(
    const Game& game, NameKind kind, const std::string& name) const {
  std::vector<std::pair<std::string, const NameUse*>> uses;
  for (const auto& [relative, names] : game.names) {
    for (const NameUse& use : names) {
      if (use.kind == kind && use.name == name) uses.emplace_back(relative, &use);
    }
  }
  return uses;
}

json Workspace::diagnostics_of(const Game& game, const std::string& relative,
                               const std::vector<const Finding*>& findings) const {
  json diagnostics = json::array();
  for (const Finding* finding : findings) {
    const int line = std::max(finding->line - 1, 0);
    // Findings count columns in kovarn's bytes, so the line is turned back into bytes before the
    // columns are used; range then turns them into the editor's characters.
    const std::string bytes = bytes_of_text(line_text(game, relative, line));
    std::size_t start = 0;
    std::size_t end = bytes.size();
    // Columns count from 1: column 4 in "go lamp" marks bytes 3 to 7, the word "lamp". Without a
    // column the line is marked from its first byte that is not a space.
    if (finding->column > 0) {
      start = static_cast<std::size_t>(finding->column - 1);
      end = token_end(bytes, start);
    } else {
      while (start < end && bytes[start] == ' ') ++start;
    }
    if (finding->line == 0) start = end = 0;
    json diagnostic = {{"range", range(game, relative, line, start, end)},
                       {"severity", severity_of(finding->severity)},
                       {"code", kind_code(finding->message)},
                       {"source", "kovarn"},
                       {"message", invisibles_named(finding->message)}};
    // The case is told by the words of the message, so rewording that message in the checks would
    // lose the tag and the wide mark. Tag 1 is the protocol's "unnecessary", which editors usually
    // show faded.
    if (finding->message.find("never runs") != std::string::npos) {
      diagnostic["tags"] = json::array({1});
      // A block that never runs is marked whole, from its label to its end.
      const SourceFile* source = game_source(game.model(), relative);
      const std::vector<Block>* blocks = nullptr;
      if (relative == "act.vor" && game.model().actions) blocks = &game.model().actions->blocks;
      if (relative.starts_with("rooms/")) {
        const auto room = game.model().rooms.find(fs::path(relative).stem().string());
        if (room != game.model().rooms.end()) blocks = &room->second.blocks;
      }
      for (std::size_t b = 0; blocks != nullptr && b < blocks->size(); ++b) {
        const Block& block = (*blocks)[b];
        if (source->lines[block.label].number != finding->line) continue;
        const std::size_t last = std::min(block.stop, source->lines.size() - 1);
        const int last_line = source->lines[last].number - 1;
        diagnostic["range"]["end"] = position(game, relative, last_line, std::string::npos);
      }
    }
    diagnostics.push_back(std::move(diagnostic));
  }
  return diagnostics;
}

void Workspace::build_diagnostics(Game& game) {
  if (!game.all_dirty && game.dirty.empty()) return;
  const fs::path shown = fs::path(game.model().shown).lexically_normal();
  auto relative_of = [&](const std::string& file) {
    // With the game shown as "games/cave", "games/cave/rooms/a.vor" becomes "rooms/a.vor". A
    // finding about the folder itself gives "." and is shown in int.vor, as an editor needs a file
    // to show it in.
    std::string relative = fs::path(file).lexically_normal().lexically_relative(shown).string();
    return relative.empty() || relative == "." ? std::string("int.vor") : relative;
  };
  // Check's findings (the whole check's, or an edited file's since), then the search's. The
  // causes' knock-ons go with the cause as related information.
  std::map<std::string, std::vector<const Finding*>> by_file;
  std::vector<const Finding*> knock_ons;
  auto take = [&](const Finding& finding, const std::string& relative) {
    std::string file, why;
    int line = 0;
    if (knock_on(finding, file, line, why)) {
      // Knock-ons wait until all lists are built, since the cause may stand in a file that comes
      // later.
      knock_ons.push_back(&finding);
    } else {
      by_file[relative].push_back(&finding);
    }
  };
  for (const Finding& finding : game.findings) {
    const std::string relative = relative_of(finding.file);
    // A file checked since the last whole check has its findings in scoped, which replace the
    // older ones here; taking both would show them twice.
    if (game.scoped.count(relative) == 0) take(finding, relative);
  }
  for (const auto& [relative, findings] : game.scoped) {
    for (const Finding& finding : findings) take(finding, relative);
  }
  for (const Finding& finding : game.search_findings) take(finding, relative_of(finding.file));

  std::set<std::string> wanted = game.dirty;
  if (game.all_dirty) {
    for (const auto& [relative, list] : by_file) wanted.insert(relative);
    // Files that had diagnostics before are built as well, so one whose findings are all gone gets
    // an empty list that clears it.
    for (const auto& [relative, list] : game.diagnostics) wanted.insert(relative);
  }
  std::map<std::string, json> diagnostics;
  for (const std::string& relative : wanted) {
    const auto findings = by_file.find(relative);
    diagnostics[relative] = findings != by_file.end()
                                ? diagnostics_of(game, relative, findings->second)
                                : json::array();
  }
  for (const Finding* finding : knock_ons) {
    std::string file, why;
    int line = 0;
    knock_on(*finding, file, line, why);
    const std::string relative = relative_of(finding->file);
    const std::string cause_file = relative_of(file);
    // Related information can be added only to a list built in this round; the lists of other
    // files stay as they were.
    if (wanted.count(cause_file) == 0) continue;
    json related = {{"location",
                     {{"uri", uri(game, relative)},
                      {"range", range(game, relative, std::max(finding->line - 1, 0), 0, 0)}}},
                    {"message", invisibles_named(why)}};
    json* cause = nullptr;
    for (json& diagnostic : diagnostics[cause_file]) {
      // The cause's line counts from 1, the range from 0. The first diagnostic that starts on that
      // line is taken, but not a note, which has severity 3.
      if (diagnostic["range"]["start"]["line"] == line - 1 && diagnostic["severity"] != 3) {
        cause = &diagnostic;
        break;
      }
    }
    if (cause != nullptr) {
      (*cause)["relatedInformation"].push_back(std::move(related));
    } else if (wanted.count(relative) != 0) {
      // Without a cause to hang on, the knock-on is shown in its own file, with just the why as
      // its message. A copy is changed, because the finding belongs to the game and is read again
      // in the next round.
      Finding own = *finding;
      own.message = why;
      diagnostics[relative].push_back(diagnostics_of(game, relative, {&own})[0]);
    }
  }
  for (auto& [relative, list] : diagnostics) game.diagnostics[relative] = std::move(list);
}

std::vector<json> Workspace::diagnostics_to_publish() {
  std::vector<json> notifications;
  auto publish = [&](const std::string& uri, const json& diagnostics) {
    json params = {{"uri", uri}, {"diagnostics", diagnostics}};
    if (const auto document = documents_.find(uri); document != documents_.end()) {
      params["version"] = document->second.version;
    }
    notifications.push_back(
        {{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
  };
  for (auto& [folder, game] : games_) {
    if (!game.all_dirty && game.dirty.empty()) continue;
    std::set<std::string> changed = game.dirty;
    if (game.all_dirty) {
      for (const auto& [relative, list] : game.diagnostics) changed.insert(relative);
    }
    // Must run before the flags are cleared below, since it reads them to choose which files to
    // build.
    build_diagnostics(game);
    if (game.all_dirty) {
      for (const auto& [relative, list] : game.diagnostics) changed.insert(relative);
    }
    game.all_dirty = false;
    game.dirty.clear();
    for (const std::string& relative : changed) {
      const auto built = game.diagnostics.find(relative);
      const json diagnostics = built != game.diagnostics.end() ? built->second : json::array();
      const std::string file_uri = uri(game, relative);
      const auto last = published_.find(file_uri);
      const bool empty = diagnostics.empty();
      // published_ holds just the files with something showing. A file missing there with an empty
      // list needs no message, nor does one whose list equals the last one sent.
      if (last == published_.end() ? empty : last->second == diagnostics) {
        if (empty && built != game.diagnostics.end()) game.diagnostics.erase(built);
        continue;
      }
      publish(file_uri, diagnostics);
      // An empty list is sent once to clear the editor's marks, then the file is forgotten on both
      // sides, so the next round stays silent about it.
      if (empty) {
        published_.erase(file_uri);
        if (built != game.diagnostics.end()) game.diagnostics.erase(built);
      } else {
        published_[file_uri] = diagnostics;
      }
    }
  }
  return notifications;
}

}  // namespace kovarn::author::lsp
