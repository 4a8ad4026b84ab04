// Definition, references, rename, completion, hover, symbols, folding and code actions.
#include "author/lsp/requests.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "author/check/fix.h"
#include "author/lsp/language_guide.h"
#include "author/model/game_facts.h"
#include "author/new/new_game.h"
#include "files/game_folder.h"
#include "interpreter/script_format.h"
#include "text/text.h"

namespace kovarn::author::lsp {

namespace fs = std::filesystem;

namespace {

// Completion and symbol kinds of the protocol.
constexpr int completion_keyword = 14, completion_file = 17, completion_variable = 6,
              completion_event = 23;
// Rooms and pictures are listed as files, the &DESC, [ACTION] and [TIMER] parts of a file as
// namespaces, blocks whose label begins with "&" as events and the other blocks as functions.
constexpr int symbol_file = 1, symbol_namespace = 3, symbol_function = 12, symbol_event = 24;

// Throws when the request lacks the document's uri or the position, since at() does not accept a
// missing key; a request whose place cannot be found gives an empty optional, which each handler
// answers in its own way.
std::optional<FilePlace> place_of(Workspace& workspace, const json& params) {
  return workspace.place(params.at("textDocument").at("uri").get<std::string>(),
                         params.at("position"));
}

json location(const Workspace& workspace, const Game& game, const std::string& relative,
              json range) {
  return {{"uri", workspace.uri(game, relative)}, {"range", std::move(range)}};
}

// An empty range before the first character: in a location it opens the file at its top, in an
// edit it inserts text without replacing any.
json file_start() {
  return {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
}

bool file_exists(const Game& game, const std::string& relative) {
  // A path in the model's held counts as existing without asking the disk.
  if (game.model().held.count(relative) != 0) return true;
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing. A path that cannot be examined has a type other than not_found and counts too, so a
  // rename treats its name as taken.
  return fs::symlink_status(game.folder / relative, error).type() != fs::file_type::not_found;
}

const Room* room_of(const Game& game, const std::string& relative) {
  if (!relative.starts_with("rooms/")) return nullptr;
  // The room's key is the file's name without folder and extension: "rooms/hall.rm" looks up
  // "hall". The pointer returned points into the game's model and must not be kept past a change
  // of it.
  const auto room = game.model().rooms.find(fs::path(relative).stem().string());
  return room != game.model().rooms.end() ? &room->second : nullptr;
}

// The blocks of a room file or act.vor, with the index of its [TIMER] line.
const std::vector<Block>* blocks_of(const Game& game, const std::string& relative,
                                    std::size_t& timer) {
  // timer is written only when blocks are found, so callers set it to none beforehand and can read
  // it only after a non-null answer.
  if (relative == "act.vor" && game.model().actions) {
    timer = game.model().actions->timer;
    return &game.model().actions->blocks;
  }
  if (const Room* room = room_of(game, relative)) {
    timer = room->timer;
    return &room->blocks;
  }
  return nullptr;
}

// The index in the file's lines of the editor's line, or none.
std::size_t index_of_line(const SourceFile& source, int line) {
  const auto at = std::lower_bound(
      source.lines.begin(), source.lines.end(), line + 1,
      [](const SourceLine& source_line, int number) { return source_line.number < number; });
  if (at == source.lines.end() || at->number != line + 1) return none;
  return static_cast<std::size_t>(at - source.lines.begin());
}

bool in_description(const Room& room, std::size_t index) {
  // The first index belongs to the description and the stop index does not. description_found
  // comes first so that the bounds are asked for only when there is a description.
  return description_found(room) && index >= description_first(room) &&
         index < description_stop(room);
}

// Why a new name cannot be given to the name of the kind, or "".
std::string name_fault(const Workspace& workspace, const Game& game, NameKind kind,
                       const std::string& name) {
  const std::string what(kind_word(kind));
  // The checks run in this order because later ones lean on earlier ones: the empty name must be
  // gone before front() is read below, and the lookups for an existing name come last, after the
  // name's form is accepted.
  if (name.empty()) return "a " + what + "'s name cannot be empty";
  if (trimmed(name) != name) return "a " + what + "'s name cannot begin or end with a blank";
  if (kind == NameKind::room || kind == NameKind::picture) {
    for (const char c : name) {
      // Also refuses everything outside ASCII: where char is signed those bytes are negative and
      // fall under the blank, where it is unsigned they lie above "~".
      if (c <= ' ' || c > '~' || c == '/' || c == '\\' || c == ':') {
        return "a " + what +
               "'s name is its file's name: letters, digits and signs of plain ASCII, without "
               "blanks, \"/\", \"\\\" or \":\"";
      }
    }
    if (!is_game_name(name) || name == "." || name == "..") {
      return "\"" + name + "\" cannot be a file's name in a game folder";
    }
    // A room or picture is known by its file, so the file's presence decides whether the name is
    // taken. Renaming to the present name is refused here too when that file exists.
    const std::string file = defining_file(kind, name);
    if (file_exists(game, file))
      return "the " + what + " " + name + " exists already (" + file + ")";
    return "";
  }
  for (const char c : bytes_of_text(name)) {
    // Without the cast, bytes above 127 would be negative where char is signed, and letters such
    // as accented ones would be refused as control characters.
    if (static_cast<unsigned char>(c) < ' ') return "a name cannot hold a control character";
  }
  if (!in_code_page_437(name)) return "code page 437 has no character for part of the name";
  if (kind == NameKind::item && name.front() == '#') {
    return "an item whose name begins with \"#\" is never held (the line reads as a comment)";
  }
  // Compared in upper case, so "all" and "All" are refused as well.
  if (kind == NameKind::timer && upper_case(name) == "ALL") {
    return "DISTIMER ALL stops every timer, so ALL cannot be a timer's label";
  }
  // Items and timers have no file, so one use anywhere in the game makes the name taken. Accepting
  // it would merge two names, and a later rename could not tell them apart.
  if (!workspace.uses_of(game, kind, bytes_of_text(name)).empty()) {
    return "the " + what + " " + name + " is in the game already";
  }
  return "";
}

json text_edit(json range, const std::string& text) {
  return {{"range", std::move(range)}, {"newText", text}};
}

// The edits of one file, for the version the editor holds (none for a file it has not open).
json document_edit(Workspace& workspace, const std::string& uri, json edits) {
  json identifier = {{"uri", uri}, {"version", nullptr}};
  if (const Document* document = workspace.document(uri)) identifier["version"] = document->version;
  return {{"textDocument", identifier}, {"edits", std::move(edits)}};
}

json completion_items(const std::set<std::string>& names, int kind, const std::string& detail,
                      const json& range) {
  json items = json::array();
  // The names are bytes as the game stores them and are turned into text for the editor. Each item
  // carries an edit of the given range, so the part already typed is replaced and not doubled. The
  // set makes the list sorted and free of duplicates.
  for (const std::string& name : names) {
    const std::string text = text_of_bytes(name);
    items.push_back({{"label", text},
                     {"kind", kind},
                     {"detail", detail},
                     {"textEdit", text_edit(range, text)}});
  }
  return items;
}

std::set<std::string> names_of(const Game& game, NameKind kind) {
  std::set<std::string> names;
  // Rooms and pictures come from the model's own tables, not from mentions, so a room that is only
  // the target of a GOTO but is not in the model is not offered. Items and timers have no such
  // table here and are gathered from their uses in the files.
  if (kind == NameKind::room) {
    for (const auto& [name, room] : game.model().rooms) names.insert(name);
  } else if (kind == NameKind::picture) {
    for (const auto& [name, picture] : game.model().pictures) names.insert(name);
  } else {
    for (const auto& [relative, uses] : game.names) {
      for (const NameUse& use : uses) {
        if (use.kind == kind) names.insert(use.name);
      }
    }
  }
  return names;
}

json guide_items(const std::vector<GuideEntry>& guide, const json& range) {
  json items = json::array();
  for (const GuideEntry& entry : guide) {
    // A form longer than its keyword means that an argument follows. "GOTO room" is longer than
    // "GOTO", so the item inserts "GOTO " with a blank, ready for the room's name; a keyword that
    // is its own form is inserted bare.
    const bool argument = entry.form.size() > entry.keyword.size();
    items.push_back(
        {{"label", entry.keyword},
         {"kind", completion_keyword},
         {"detail", entry.form},
         {"documentation", entry.meaning},
         {"textEdit", text_edit(range, std::string(entry.keyword) + (argument ? " " : ""))}});
  }
  return items;
}

std::string first_line(std::string text) {
  // Stops at either character, so a file with CR LF line ends leaves no CR at the end of the text.
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.erase(end);
  return text;
}

std::string room_hover(const Workspace& workspace, const Game& game, const std::string& name) {
  const auto found = game.model().rooms.find(name);
  if (found == game.model().rooms.end())
    return "The room " + name + " has no file rooms/" + name + ".rm.";
  const Room& room = found->second;
  const std::vector<SourceLine>& lines = room.source.lines;
  // The heading falls back to the room's name when the file has no title line. It must not hold an
  // empty line itself, because the loop below takes "\n\n" as the sign that the description's
  // first line has been added.
  std::string text = "**" + (room.title != none ? text_of_bytes(lines[room.title].text) : name) +
                     "** (rooms/" + name + ".rm)";
  std::string picture;
  if (description_found(room)) {
    for (std::size_t i = description_first(room); i < description_stop(room); ++i) {
      if (lines[i].comment()) continue;
      // Only the first draw directive names the picture shown. A later one fails this test, and
      // is_directive in the next branch keeps it from being taken for text.
      if (directive_of(lines[i].text) == Directive::draw && picture.empty()) {
        picture = argument_text(lines[i].text, form_of(Directive::draw));
      } else if (!is_directive(lines[i].text) && !trimmed(lines[i].text).empty() &&
                 text.find("\n\n") == std::string::npos) {
        // Adds the first line that is neither comment, directive nor blank. The "\n\n" put in
        // front makes the condition above false for the lines after it, so the hover stays short.
        text += "\n\n" + text_of_bytes(lines[i].text);
      }
    }
  }
  if (!picture.empty()) {
    const std::optional<std::string> description =
        workspace.file_bytes(game, "gfx/" + picture + ".txt");
    text += "\n\nPicture " + picture + ": " +
            (description ? text_of_bytes(first_line(*description)) : "no description");
  }
  return text;
}

std::string picture_hover(const Workspace& workspace, const Game& game, const std::string& name) {
  const auto found = game.model().pictures.find(name);
  // A picture can have an entry in the table whose value is empty, so both the entry and its value
  // are tested before the lines are read.
  if (found == game.model().pictures.end() || !found->second) {
    return "The picture " + name + " has no file gfx/" + name + ".gfx.";
  }
  int segments = 0;
  std::set<std::string> colours;
  for (const SourceLine& line : found->second->lines) {
    if (trimmed(line.text).empty()) continue;
    // Every line that is not blank counts as one segment, and the text after its last blank is its
    // colour. Three lines ending in " 7", " 7" and " 4" give 3 segments in 2 colours, because the
    // set keeps each colour once.
    ++segments;
    const std::size_t last = line.text.find_last_of(' ');
    colours.insert(trimmed(last == std::string::npos ? line.text : line.text.substr(last + 1)));
  }
  const std::optional<std::string> description = workspace.file_bytes(game, "gfx/" + name + ".txt");
  return "**" + name + "** (gfx/" + name + ".gfx): " + std::to_string(segments) + " segments in " +
         std::to_string(colours.size()) + " colours\n\n" +
         (description ? text_of_bytes(first_line(*description))
                      : "No description file gfx/" + name + ".txt.");
}

std::string name_hover(const Workspace& workspace, const Game& game, const NameUse& use) {
  if (use.kind == NameKind::room) return room_hover(workspace, game, use.name);
  if (use.kind == NameKind::picture) return picture_hover(workspace, game, use.name);
  int gives = 0, others = 0;
  for (const auto& [relative, other] : workspace.uses_of(game, use.kind, use.name)) {
    // The conditional picks which counter is raised: gives for a use that defines the name, others
    // for the rest. The use under the cursor is counted like the others.
    ++(other->gives ? gives : others);
  }
  const std::string name = text_of_bytes(use.name);
  if (use.kind == NameKind::item) {
    return "Item **" + name + "**: given in " + std::to_string(gives) +
           " places, tested or taken in " + std::to_string(others) + ".";
  }
  return "Timer **" + name + "**: " + std::to_string(gives) + " blocks &" + name +
         ", set or stopped in " + std::to_string(others) + " places.";
}

std::string guide_hover(const GuideEntry& entry) {
  return "`" + std::string(entry.form) + "`: " + std::string(entry.meaning);
}

json symbol(std::string name, int kind, json range, json children = json::array()) {
  // The protocol wants selectionRange to lie within range; using the same range for both satisfies
  // that.
  return {{"name", std::move(name)},
          {"kind", kind},
          {"range", range},
          {"selectionRange", range},
          {"children", std::move(children)}};
}

// Each editor line of a change "PATH:LINE: fixed: what" (0 for one about the whole file).
int change_line(const std::string& change, std::string& what) {
  const std::size_t fixed = change.find(": fixed: ");
  // The marker ": fixed: " is 9 characters long. In "rooms/hall.rm:12: fixed: X" what becomes "X",
  // and the last colon before the marker stands in front of 12, so the answer is 12.
  // "rooms/hall.rm: fixed: X" has no earlier colon and gives 0.
  what = change.substr(fixed + 9);
  const std::size_t colon = change.rfind(':', fixed - 1);
  if (colon == std::string::npos) return 0;
  return std::atoi(change.c_str() + colon + 1);
}

json whole_file_range(const Workspace& workspace, const Game& game, const std::string& relative) {
  // Line count less one is the last line, counted from 0; max keeps it at 0 for a file without
  // lines. The column npos asks for that line's end.
  const int last = std::max(workspace.line_count(game, relative) - 1, 0);
  return {{"start", {{"line", 0}, {"character", 0}}},
          {"end", workspace.position(game, relative, last, std::string::npos)}};
}

json make_file_edit(Workspace& workspace, const std::string& uri, const std::string& text) {
  // The client carries out documentChanges in order, so the file is created before text is put
  // into it. ignoreIfExists keeps the create step from failing or overwriting when the file is
  // there already; the text then goes in at its start.
  return {{"documentChanges",
           {{{"kind", "create"}, {"uri", uri}, {"options", {{"ignoreIfExists", true}}}},
            document_edit(workspace, uri, json::array({text_edit(file_start(), text)}))}}};
}

void add_mend_actions(Workspace& workspace, const Game& game, const std::string& relative,
                      const json& diagnostics, json& actions) {
  const SourceFile* source = game_source(game.model(), relative);
  const std::optional<std::string> bytes = workspace.file_bytes(game, relative);
  if (source == nullptr || !bytes) return;
  // The mends are worked out afresh from the file's bytes as the workspace has them, and not read
  // from the diagnostics, which only decide below which single mends are offered.
  const MendedText mended = mend_file_text(game.model(), *source, *bytes);
  if (mended.bytes == *bytes) return;
  const std::string uri = workspace.uri(game, relative);
  const std::string mended_text = text_of_bytes(mended.bytes);
  const std::vector<std::string_view> before = split_lines(text_of_bytes(*bytes));
  const std::vector<std::string_view> after = split_lines(mended_text);
  const json whole =
      json::array({text_edit(whole_file_range(workspace, game, relative), mended_text)});
  for (const std::string& change : mended.changes) {
    std::string what;
    // Turns the line counted from 1 into the editor's, counted from 0. A change about the whole
    // file was 0 and becomes -1, which the tests below take as "no line".
    const int line = change_line(change, what) - 1;
    json on_line = json::array();
    for (const json& diagnostic : diagnostics) {
      // A change about the whole file is tied to all the diagnostics sent, any other to those that
      // start on its line.
      if (line < 0 || diagnostic["range"]["start"]["line"] == line) on_line.push_back(diagnostic);
    }
    // A quick fix answers a diagnostic, so a change without one gets no action of its own; the
    // action for the whole file after the loop still includes it.
    if (on_line.empty()) continue;
    json edits = whole;
    if (line >= 0 && before.size() == after.size() &&
        static_cast<std::size_t>(line) < after.size()) {
      edits = json::array(
          {text_edit({{"start", {{"line", line}, {"character", 0}}},
                      {"end", workspace.position(game, relative, line, std::string::npos)}},
                     std::string(after[line]))});
    }
    actions.push_back({{"title", "Fix: " + what},
                       {"kind", "quickfix"},
                       {"diagnostics", on_line},
                       {"isPreferred", true},
                       {"edit", {{"documentChanges", {document_edit(workspace, uri, edits)}}}}});
  }
  // Offered whenever the mended bytes differ, whatever diagnostics the editor sent.
  actions.push_back({{"title", "Make every mend of check --fix in this file"},
                     {"kind", "source.fixAll"},
                     {"edit", {{"documentChanges", {document_edit(workspace, uri, whole)}}}}});
}

// "... has no file rooms/NAME.rm ...": NAME.
std::string missing_room(const std::string& message) {
  constexpr std::string_view marker = "has no file rooms/";
  // This leans on the wording of the check's message: "has no file rooms/hall.rm" gives "hall". If
  // that wording changes, code_actions no longer offers to make the room file. Both ways of
  // failing give "", which the caller skips.
  const std::size_t at = message.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t from = at + marker.size();
  const std::size_t end = message.find(".rm", from);
  return end == std::string::npos ? "" : message.substr(from, end - from);
}

}  // namespace

json definition(Workspace& workspace, const json& params) {
  const std::optional<FilePlace> place = place_of(workspace, params);
  if (!place) return nullptr;
  const NameUse* use = workspace.use_at(*place);
  if (use == nullptr) return nullptr;
  const Game& game = *place->game;
  // A room or picture is defined by a file, so the answer is one location at the file's top, or
  // null when there is no such file.
  if (use->kind == NameKind::room || use->kind == NameKind::picture) {
    const std::string file = defining_file(use->kind, use->name);
    if (!file_exists(game, file)) return nullptr;
    return location(workspace, game, file, file_start());
  }
  // An item or timer can be given in several places, so the answer is a list of them all; it is
  // empty when the name is only tested, taken, set or stopped.
  json locations = json::array();
  for (const auto& [relative, other] : workspace.uses_of(game, use->kind, use->name)) {
    if (other->gives) {
      locations.push_back(
          location(workspace, game, relative, workspace.use_range(game, relative, *other)));
    }
  }
  return locations;
}

json references(Workspace& workspace, const json& params) {
  const std::optional<FilePlace> place = place_of(workspace, params);
  if (!place) return nullptr;
  const NameUse* use = workspace.use_at(*place);
  if (use == nullptr) return json::array();
  // Both levels have defaults, so a request without a context gets the declarations as well.
  const bool declarations =
      params.value("context", json::object()).value("includeDeclaration", true);
  json locations = json::array();
  const Game& game = *place->game;
  for (const auto& [relative, other] : workspace.uses_of(game, use->kind, use->name)) {
    // Uses that give the name are what definition answers with for items and timers, so they are
    // the declarations left out on request.
    if (other->gives && !declarations) continue;
    locations.push_back(
        location(workspace, game, relative, workspace.use_range(game, relative, *other)));
  }
  return locations;
}

json prepare_rename(Workspace& workspace, const json& params) {
  const std::optional<FilePlace> place = place_of(workspace, params);
  if (!place) return nullptr;
  const NameUse* use = workspace.use_at(*place);
  if (use == nullptr) return nullptr;
  // The editor puts the placeholder in its rename box, so it is the name as text and not as the
  // game's bytes.
  return {{"range", workspace.use_range(*place->game, place->relative, *use)},
          {"placeholder", text_of_bytes(use->name)}};
}

json rename_edit(Workspace& workspace, const json& params) {
  const std::optional<FilePlace> place = place_of(workspace, params);
  const NameUse* use = place ? workspace.use_at(*place) : nullptr;
  // A place outside the game and a place without a name end in the same error. Throwing, unlike
  // the null of prepare_rename, lets the user read why nothing happened.
  if (use == nullptr) {
    throw RequestError(request_failed,
                       "nothing to rename here: put the cursor on the name of a room, picture, "
                       "item or timer");
  }
  const Game& game = *place->game;
  const std::string new_name = params.at("newName").get<std::string>();
  // The name is checked before any edit is built, so a refused rename answers with the reason and
  // no partial change.
  const std::string fault = name_fault(workspace, game, use->kind, new_name);
  if (!fault.empty()) throw RequestError(request_failed, "cannot rename: " + fault);
  const NameKind kind = use->kind;
  const std::string old_name = use->name;
  // Grouped by file, so that each file gets one document edit holding all its replacements; the
  // map also fixes the order of the files.
  std::map<std::string, json> edits;
  for (const auto& [relative, other] : workspace.uses_of(game, kind, old_name)) {
    edits[relative].push_back(text_edit(workspace.use_range(game, relative, *other), new_name));
  }
  json changes = json::array();
  for (auto& [relative, file_edits] : edits) {
    changes.push_back(
        document_edit(workspace, workspace.uri(game, relative), std::move(file_edits)));
  }
  // The renames must come after the text edits in the list. The client works through it in order
  // and the edits name files by their old uri, so a renamed room that mentions itself could not be
  // edited if its file had moved first.
  auto rename_file = [&](const std::string& from, const std::string& to) {
    if (from.empty() || !file_exists(game, from)) return;  // items and timers have no file
    changes.push_back({{"kind", "rename"},
                       {"oldUri", workspace.uri(game, from)},
                       {"newUri", workspace.uri(game, to)}});
  };
  rename_file(defining_file(kind, old_name), defining_file(kind, new_name));
  // A picture's description is found by the picture's name, so its file moves along; rename_file
  // skips it when there is none.
  if (kind == NameKind::picture)
    rename_file("gfx/" + old_name + ".txt", "gfx/" + new_name + ".txt");
  return {{"documentChanges", changes}};
}

json completion(Workspace& workspace, const json& params) {
  const std::optional<FilePlace> place = place_of(workspace, params);
  if (!place) return json::array();
  const Game& game = *place->game;
  const std::string relative = place->relative;
  // Only what stands left of the cursor decides what is offered. The line is turned into the
  // game's bytes before it is cut, because the column is used as an index of bytes.
  const std::string bytes =
      bytes_of_text(workspace.line_text(game, relative, place->line)).substr(0, place->column);
  auto range_from = [&](std::size_t column) {
    // The range runs from the given column to the cursor, so text right of the cursor is kept. min
    // keeps the start from passing the end.
    return workspace.range(game, relative, place->line, std::min(column, bytes.size()),
                           bytes.size());
  };
  auto names = [&](NameKind kind, std::size_t column) {
    return completion_items(names_of(game, kind),
                            kind == NameKind::room || kind == NameKind::picture ? completion_file
                            : kind == NameKind::item ? completion_variable
                                                     : completion_event,
                            std::string(kind_word(kind)), range_from(column));
  };
  const SourceFile* source = game_source(game.model(), relative);
  if (relative == "int.vor") {
    // In int.vor only the third header line takes a name from the game, a room's. The comparison
    // is made in editor lines because header_lines holds indexes into the source.
    if (source != nullptr && game.model().header_lines.size() >= 3 &&
        workspace.editor_line(game, relative, game.model().header_lines[2]) == place->line) {
      return names(NameKind::room, 0);
    }
    return json::array();
  }
  const Room* room = room_of(game, relative);
  const std::size_t index = source != nullptr ? index_of_line(*source, place->line) : none;
  // The description has to be handled before the statements, since its lines are text and
  // directives and a word there must not bring up statement keywords.
  if (room != nullptr && index != none && in_description(*room, index)) {
    // Directives are offered while at most two characters are typed, as in "%" or "%D"; after that
    // the argument is what matters.
    if (bytes.starts_with("%") && bytes.size() <= 2) {
      return guide_items(directive_guide(), range_from(0));
    }
    const DirectiveForm* form = directive_form(bytes);
    // Columns count from 1, and 0 means no argument. For a form with column 6 the argument starts
    // at byte 5, so names are offered once 5 bytes are typed, and the item replaces from byte 5
    // on.
    if (form == nullptr || form->column == 0 || bytes.size() < form->column - 1) {
      return json::array();
    }
    const std::optional<NameKind> kind = name_kind(form->argument);
    if (!kind) return json::array();
    return names(*kind, form->column - 1);
  }
  if (relative != "act.vor" && room == nullptr) return json::array();
  // Lines up to and including the description's end that are not in the description itself take no
  // statement, so nothing is offered there.
  if (room != nullptr && index != none && room->description_end != none &&
      index <= room->description_end) {
    return json::array();
  }
  // A statement with its argument column reached is tried before the keyword list. An argument
  // that is not the name of a room, picture, item or timer ends with an empty list.
  if (const StatementForm* form = statement_form(bytes);
      form != nullptr && form->column > 0 && bytes.size() >= form->column - 1) {
    const std::optional<NameKind> kind = name_kind(form->argument);
    if (!kind) return json::array();
    return names(*kind, form->column - 1);
  }
  // Keywords are offered while the first word is being typed, and on an empty line, where the
  // whole list appears. Lines that begin with "@", "&" or "#" are not statements and get none.
  if (bytes.find(' ') == std::string::npos && !bytes.starts_with("@") && !bytes.starts_with("&") &&
      !bytes.starts_with("#")) {
    return guide_items(statement_guide(), range_from(0));
  }
  return json::array();
}

json hover(Workspace& workspace, const json& params) {
  const std::optional<FilePlace> place = place_of(workspace, params);
  if (!place) return nullptr;
  const Game& game = *place->game;
  std::string text;
  json range;
  // A name wins over the statement or directive around it: in "GOTO hall", hovering hall shows the
  // room and hovering GOTO the guide's line.
  if (const NameUse* use = workspace.use_at(*place)) {
    text = name_hover(workspace, game, *use);
    range = workspace.use_range(game, place->relative, *use);
  } else {
    const std::string bytes =
        bytes_of_text(workspace.line_text(game, place->relative, place->line));
    const SourceFile* source = game_source(game.model(), place->relative);
    const Room* room = room_of(game, place->relative);
    const std::size_t index = source != nullptr ? index_of_line(*source, place->line) : none;
    if (room != nullptr && index != none && in_description(*room, index)) {
      for (const GuideEntry& entry : directive_guide()) {
        // A directive's explanation shows only over the first two characters of its line.
        if (bytes.starts_with(entry.keyword) && place->column < 2) text = guide_hover(entry);
      }
    } else if (const StatementForm* form = statement_form(bytes);
               form != nullptr && place->column < form->keyword.size() &&
               (place->relative == "act.vor" || room != nullptr)) {
      for (const GuideEntry& entry : statement_guide()) {
        if (entry.keyword == form->keyword) text = guide_hover(entry);
      }
    }
    if (text.empty()) return nullptr;
  }
  json answer = {{"contents", {{"kind", "markdown"}, {"value", text}}}};
  // range is filled only for a name. For a guide entry it is still null and is left out, so the
  // editor chooses what to mark.
  if (!range.is_null()) answer["range"] = range;
  return answer;
}

json document_symbols(Workspace& workspace, const json& params) {
  const std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
  std::string relative;
  Game* game = path.empty() ? nullptr : workspace.game_of_file(path, relative);
  if (game == nullptr) return json::array();
  const SourceFile* source = game_source(game->model(), relative);
  std::size_t timer = none;
  const std::vector<Block>* blocks = blocks_of(*game, relative, timer);
  if (source == nullptr || blocks == nullptr) return json::array();
  // Takes indexes into the source's lines and gives a range in editor lines, from the start of the
  // first to the end of the last. A last index beyond the file is cut to its last line.
  auto lines_range = [&](std::size_t first, std::size_t last) {
    last = std::min(last, source->lines.size() - 1);
    const int end = workspace.editor_line(*game, relative, last);
    return json{
        {"start", {{"line", workspace.editor_line(*game, relative, first)}, {"character", 0}}},
        {"end", workspace.position(*game, relative, end, std::string::npos)}};
  };
  struct Section {
    std::string name;
    std::size_t first, last;
  };
  std::vector<Section> sections;
  const Room* room = room_of(*game, relative);
  // Without a line that ends the description, the section covers the &DESC line alone.
  if (room != nullptr && room->description != none) {
    sections.push_back({"&DESC", room->description,
                        room->description_end != none ? room->description_end : room->description});
  }
  // act.vor has no room, so action stays none and only a [TIMER] section can appear there; its
  // blocks before that line stay at the top level.
  const std::size_t action = room != nullptr ? room->action : none;
  const std::size_t end = source->lines.size() - 1;
  // Each of the two sections ends just before the other if that one follows, else at the last
  // line. In 40 lines with [ACTION] at index 10 and [TIMER] at 30, they cover 10 to 29 and 30 to
  // 39.
  if (action != none)
    sections.push_back({"[ACTION]", action, timer != none && timer > action ? timer - 1 : end});
  if (timer != none)
    sections.push_back({"[TIMER]", timer, action != none && action > timer ? action - 1 : end});
  json symbols = json::array();
  for (const Section& section : sections) {
    // The sections go in first and in order, so symbols[s] is the symbol of sections[s]; the
    // search for a block's parent below depends on that.
    symbols.push_back(
        symbol(section.name, symbol_namespace, lines_range(section.first, section.last)));
  }
  for (const Block& block : *blocks) {
    const std::string label = text_of_bytes(source->lines[block.label].text);
    json entry = symbol(label, label.starts_with("&") ? symbol_event : symbol_function,
                        lines_range(block.label, block.stop));
    // The parent is looked up anew for each block and not kept, because a push_back into symbols
    // can move its elements and leave an old pointer invalid.
    json* parent = nullptr;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      if (block.label > sections[s].first && block.label <= sections[s].last) parent = &symbols[s];
    }
    (parent != nullptr ? (*parent)["children"] : symbols).push_back(std::move(entry));
  }
  return symbols;
}

json workspace_symbols(Workspace& workspace, const json& params) {
  // The query is matched in upper case anywhere in the name: "all" finds "Hall". An empty query
  // matches every name.
  const std::string query = upper_case(params.value("query", ""));
  constexpr std::size_t most = 1000;
  json symbols = json::array();
  auto add = [&](const std::string& name, int kind, const Game& game, const std::string& relative,
                 json range) {
    // Once 1000 symbols are gathered the rest are dropped silently. Within a game rooms come
    // first, then pictures, then blocks, so the blocks are the first to be cut.
    if (symbols.size() >= most) return;
    if (!query.empty() && upper_case(name).find(query) == std::string::npos) return;
    symbols.push_back({{"name", text_of_bytes(name)},
                       {"kind", kind},
                       {"containerName", relative},
                       {"location", location(workspace, game, relative, std::move(range))}});
  };
  for (auto& [folder, game] : workspace.games()) {
    for (const auto& [name, room] : game.model().rooms) {
      add(name, symbol_file, game, "rooms/" + name + ".rm", file_start());
    }
    for (const auto& [name, picture] : game.model().pictures) {
      add(name, symbol_file, game, "gfx/" + name + ".gfx", file_start());
    }
    for (const std::string& relative : game_files(game.model())) {
      std::size_t timer = none;
      const std::vector<Block>* blocks = blocks_of(game, relative, timer);
      const SourceFile* source = game_source(game.model(), relative);
      for (std::size_t b = 0; blocks != nullptr && b < blocks->size(); ++b) {
        const std::string& label = source->lines[(*blocks)[b].label].text;
        const int line = workspace.editor_line(game, relative, (*blocks)[b].label);
        add(label, label.starts_with("&") ? symbol_event : symbol_function, game, relative,
            workspace.range(game, relative, line, 0, label.size()));
      }
    }
  }
  return symbols;
}

json folding_ranges(Workspace& workspace, const json& params) {
  const std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
  std::string relative;
  Game* game = path.empty() ? nullptr : workspace.game_of_file(path, relative);
  json ranges = json::array();
  if (game == nullptr) return ranges;
  const SourceFile* source = game_source(game->model(), relative);
  std::size_t timer = none;
  const std::vector<Block>* blocks = blocks_of(*game, relative, timer);
  if (source == nullptr || blocks == nullptr) return ranges;
  auto fold = [&](std::size_t first, std::size_t last) {
    last = std::min(last, source->lines.size() - 1);
    const int start = workspace.editor_line(*game, relative, first);
    const int end = workspace.editor_line(*game, relative, last);
    // A range within one editor line has nothing to fold and is left out.
    if (end > start) ranges.push_back({{"startLine", start}, {"endLine", end}});
  };
  const Room* room = room_of(*game, relative);
  // Unlike the symbols, a fold needs both ends of the description, so one that is not closed yet
  // gets none.
  if (room != nullptr && room->description != none && room->description_end != none) {
    fold(room->description, room->description_end);
  }
  for (const Block& block : *blocks) fold(block.label, block.stop);
  return ranges;
}

json code_actions(Workspace& workspace, const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::string path = path_of_uri(uri);
  std::string relative;
  Game* game = path.empty() ? nullptr : workspace.game_of_file(path, relative);
  json actions = json::array();
  if (game == nullptr) return actions;
  const json diagnostics =
      params.value("context", json::object()).value("diagnostics", json::array());
  add_mend_actions(workspace, *game, relative, diagnostics, actions);
  std::set<std::string> made;
  for (const json& diagnostic : diagnostics) {
    const std::string room = missing_room(bytes_of_text(diagnostic.value("message", "")));
    // is_game_name keeps a name that cannot be a file's out of the path made below. insert comes
    // last, so several diagnostics about one missing room bring one action, tied to the first of
    // them.
    if (room.empty() || !is_game_name(room) || !made.insert(room).second) continue;
    const std::string file = "rooms/" + room + ".rm";
    actions.push_back({{"title", "Make the room file " + file},
                       {"kind", "quickfix"},
                       {"diagnostics", json::array({diagnostic})},
                       {"edit", make_file_edit(workspace, workspace.uri(*game, file),
                                               text_of_bytes(new_room_text(room)))}});
  }
  // Pictures shown on the lines asked about that have no description file.
  const int first = params.at("range").at("start").at("line").get<int>();
  const int last = params.at("range").at("end").at("line").get<int>();
  // These actions depend on the lines asked about and not on a diagnostic: a picture used on one
  // of them is enough.
  if (const auto names = game->names.find(relative); names != game->names.end()) {
    for (const NameUse& use : names->second) {
      const int line = workspace.editor_line(*game, relative, use.index);
      if (use.kind != NameKind::picture || line < first || line > last) continue;
      // The picture must be in the game and lack a description. As insert is tried last, a picture
      // used several times on these lines is offered once.
      if (game->model().pictures.count(use.name) == 0 ||
          game->model().picture_descriptions.count(use.name) != 0 ||
          !made.insert(use.name).second) {
        continue;
      }
      const std::string file = "gfx/" + use.name + ".txt";
      actions.push_back({{"title", "Add a description file " + file},
                         {"kind", "quickfix"},
                         {"edit", make_file_edit(workspace, workspace.uri(*game, file),
                                                 "What the picture " + use.name +
                                                     " shows, in a line for players who cannot "
                                                     "see it.\r\n")}});
    }
  }
  // Offered for whatever lines are asked about in the game's files, as soon as the game has a
  // walkthrough. The file is named after the game: for a game "demo" it is
  // tests/demo_shortest_win.txt.
  if (!game->walkthrough.empty()) {
    const std::string file = "tests/" + game->model().name + "_shortest_win.txt";
    actions.push_back({{"title", "Write the search's shortest win as the walkthrough " + file},
                       {"kind", "source"},
                       {"edit", make_file_edit(workspace, workspace.uri(*game, file),
                                               text_of_bytes(game->walkthrough))}});
  }
  return actions;
}

}  // namespace kovarn::author::lsp
