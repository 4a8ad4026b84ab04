// The map of a game: its ways found in the same model check reads.
#include "author/map/map.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "author/model/game_facts.h"
#include "console/cp437.h"
#include "interpreter/game_files.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

constexpr const char* actions_file = "act.vor";

// Game text as the screen shows it (each byte its code page 437 character) in UTF-8, so that
// Graphviz and the SVG get valid UTF-8 without control characters, whatever the bytes.
void append_shown(std::string& out, unsigned char byte) {
  append_utf8(out, byte == 0 ? U' ' : cp437_characters[byte]);
}

// A DOT quoted string: '"' and '\' escaped, every byte as the screen shows it. Labels also have
// '&' written as an entity, since Graphviz reads entities in labels.
std::string dot_string(std::string_view text, bool label = false) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (label && c == '&') {
      quoted += "&amp;";
    } else {
      append_shown(quoted, static_cast<unsigned char>(c));
    }
  }
  return quoted + "\"";
}

std::string dot_label(std::string_view text) {
  return dot_string(text, true);
}

// A relative URL: every byte but letters, digits, "-._~" and the "/" between parts
// percent-encoded, and "./" in front unless it starts with "../", so that no part of it can
// read as a scheme ("javascript:") or a host.
std::string relative_url(const fs::path& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string url;
  for (const char c : path.generic_string()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter_or_digit || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += c;
    } else {
      url += '%';
      url += hex[byte >> 4];
      url += hex[byte & 0xF];
    }
  }
  return url.starts_with("../") ? url : "./" + url;
}

struct Way {
  std::string from;  // a room, or empty with from_anywhere
  std::string to;
  bool from_anywhere = false;  // a block of the action file: taken from any room
  bool locked = false;
  bool operator<(const Way& other) const {
    return std::tie(from_anywhere, from, to, locked) <
           std::tie(other.from_anywhere, other.from, other.to, other.locked);
  }
};

using Ways = std::map<Way, std::vector<std::string>>;  // the labels of each way

void add_way(Ways& ways, Way way, const std::string& label) {
  std::vector<std::string>& labels = ways[std::move(way)];
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
}

// The ways of the blocks a search finds and of the descriptions; behind a CHKITEM (right after
// one, or after an END that one may skip) or a "%I" or "%N" a way is locked.
Ways game_ways(const GameFacts& facts) {
  Ways ways;
  for (const WayFact& fact : facts.ways) {
    const LineFact& line = *fact.line;
    if (!line.found()) continue;
    Way way;
    way.from_anywhere = fact.from_anywhere();
    if (!way.from_anywhere) way.from = line.room->name;
    way.to = fact.to;
    way.locked = line.guarded;
    const std::string& by = fact.taken_by;
    add_way(ways, std::move(way), by.front() == '@' ? by.substr(1) : by);
  }
  return ways;
}

// The rooms the start reaches. A way of the action file is taken from any room, so it counts as
// soon as one room is reached. Linear in the rooms and ways.
std::set<std::string> reached_rooms(const Ways& ways, const std::optional<std::string>& start) {
  std::set<std::string> reached;
  if (!start) return reached;
  std::unordered_map<std::string_view, std::vector<std::string_view>> leads_to;
  std::vector<std::string_view> todo{*start};
  for (const auto& [way, labels] : ways) {
    if (way.from_anywhere) {
      todo.push_back(way.to);
    } else {
      leads_to[way.from].push_back(way.to);
    }
  }
  for (const std::string_view room : todo) reached.emplace(room);
  while (!todo.empty()) {
    const std::string_view room = todo.back();
    todo.pop_back();
    const auto ways_out = leads_to.find(room);
    if (ways_out == leads_to.end()) continue;
    for (const std::string_view to : ways_out->second) {
      if (reached.emplace(to).second) todo.push_back(to);
    }
  }
  return reached;
}

// The game file (relative to the game folder) as a URL relative to the folder links_from.
std::string link(const fs::path& game_folder, const fs::path& from, const std::string& file_name) {
  return relative_url((game_folder / file_name).lexically_relative(from));
}

// A node id that no room and no way's end has: the start marker's and the action file's.
std::string free_id(std::string id, const std::set<std::string>& taken) {
  while (taken.count(id) != 0) id += "'";
  return id;
}

}  // namespace

std::string game_map_dot(const GameModel& game, const fs::path& links_from) {
  const Ways ways = game_ways(gather_facts(game));

  const std::optional<std::string> start = game.starting_room();
  const std::set<std::string> reached = reached_rooms(ways, start);

  std::error_code error;
  const fs::path game_folder = fs::absolute(game.folder, error).lexically_normal();
  const fs::path from =
      fs::absolute(links_from.empty() ? fs::path(".") : links_from, error).lexically_normal();

  std::set<std::string> named;  // the rooms with a node so far
  for (const auto& [name, room] : game.rooms) {
    if (room.recognized) named.insert(name);
  }
  std::set<std::string> taken = named;
  bool uses_anywhere = false;
  for (const auto& [way, labels] : ways) {
    uses_anywhere = uses_anywhere || way.from_anywhere;
    taken.insert(way.from);
    taken.insert(way.to);
  }
  const std::string start_id = dot_string(free_id("start marker", taken));
  const std::string anywhere_id = dot_string(free_id(actions_file, taken));

  std::string title = game.name;
  if (game.header && game.header_lines.size() >= 2) {
    title = game.header->lines[game.header_lines[1]].text;
  }
  std::string dot = "digraph " + dot_string(game.name) + " {\n";
  dot += "  graph [label=" + dot_label(title) + ", labelloc=t, fontname=\"Helvetica\"];\n";
  dot += "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  if (start) {
    dot += "  " + start_id + " [shape=point, width=0.15];\n";
    dot += "  " + start_id + " -> " + dot_string(*start) + ";\n";
  }
  for (const auto& [name, room] : game.rooms) {
    if (!room.recognized) continue;
    const std::string label = room.title != none ? room.source.lines[room.title].text : name;
    dot += "  " + dot_string(name) + " [label=" + dot_label(label) +
           ", URL=" + dot_string(link(game_folder, from, "rooms/" + name + ".rm"));
    if (start && name == *start) dot += ", penwidth=2";
    if (reached.count(name) == 0) dot += ", color=grey, fontcolor=grey";
    dot += "];\n";
  }
  for (const auto& [way, labels] : ways) {
    for (const std::string* end : {&way.from, &way.to}) {
      if ((end == &way.from && way.from_anywhere) || !named.insert(*end).second) continue;
      dot += "  " + dot_string(*end) + " [label=" + dot_label(*end + " (no room file)") +
             ", color=red, fontcolor=red];\n";
    }
  }
  if (uses_anywhere) {
    dot += "  " + anywhere_id + " [label=\"act.vor (any room)\", shape=note, URL=" +
           dot_string(link(game_folder, from, actions_file)) + "];\n";
  }
  for (const auto& [way, labels] : ways) {
    std::string label;
    for (const std::string& each : labels) label += (label.empty() ? "" : ", ") + each;
    dot += "  " + (way.from_anywhere ? anywhere_id : dot_string(way.from)) + " -> " +
           dot_string(way.to) + " [label=" + dot_label(label) +
           (way.locked ? ", style=dashed" : "") + "];\n";
  }
  dot += "}\n";
  return dot;
}

std::optional<std::string> dot_to_svg(const std::string& dot) {
  GVC_t* context = gvContext();
  if (context == nullptr) return std::nullopt;
  std::optional<std::string> svg;
  if (Agraph_t* graph = agmemread(dot.c_str())) {
    if (gvLayout(context, graph, "dot") == 0) {
      char* data = nullptr;
      unsigned int length = 0;
      if (gvRenderData(context, graph, "svg", &data, &length) == 0 && data != nullptr) {
        svg.emplace(data, length);
      }
      gvFreeRenderData(data);
      gvFreeLayout(context, graph);
    }
    agclose(graph);
  }
  gvFreeContext(context);
  return svg;
}

}  // namespace kovarn::author
