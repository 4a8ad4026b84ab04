// The map of a game: its ways found in the same model check reads.
#include "author/map.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <vector>

#include "interpreter/game_files.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Builds a game's map as Graphviz DOT and can draw that DOT as SVG. Ways are gathered from room
// descriptions, room blocks and the action file's blocks into one sorted map, which both the
// search for reachable rooms and the edge output then read. A way out of the action file has this
// constant as its from, and counts as leaving any room. dot_to_svg works on the finished text
// alone, so it needs nothing of the game.
constexpr const char* anywhere = "act.vor";

// Puts a backslash before each quote and backslash, so that neither can end the DOT string early:
// a"b comes out as "a\"b".
std::string dot_string(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The key of an edge. Since locked takes part in the order, an open and a locked way between the
// same two rooms stay apart and are drawn as two edges.
struct Way {
  std::string from, to;
  bool locked = false;
  bool operator<(const Way& other) const {
    return std::tie(from, to, locked) < std::tie(other.from, other.to, other.locked);
  }
};

using Ways = std::map<Way, std::vector<std::string>>;  // the labels of each way

// The first use of a way creates its empty label list. Labels keep the order they were met in, and
// a repeated one is dropped, so two GOTOs to one room in the same block name that block once.
void add_way(Ways& ways, Way way, const std::string& label) {
  std::vector<std::string>& labels = ways[std::move(way)];
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
}

// The GOTOs of findable blocks; behind a CHKITEM (right after one, or after an END that one may
// skip) a way is locked.
void block_ways(const SourceFile& file, const std::vector<Block>& blocks, const std::string& from,
                Ways& ways) {
  for (const Block& block : blocks) {
    if (!block.findable || !block.first) continue;
    const std::string& label = file.lines[block.label].text;
    // The label is shown without its leading '@': "@open" gives "open".
    const std::string name = label.front() == '@' ? label.substr(1) : label;
    for (const BodyLine& line : block.body) {
      if (line.role != BodyLine::Role::statement || line.statement != Statement::go_to) continue;
      add_way(ways,
              {from, text_from_column(file.lines[line.index].text, 6),
               line.guarded || line.after_early_end},
              name);
    }
  }
}

// Starts after the description line, or after the title when there is none, and stops before
// description_end.
void description_ways(const Room& room, Ways& ways) {
  if (room.description_end == none) return;
  const SourceFile& file = room.source;
  const std::size_t first = room.description != none ? room.description + 1 : room.title + 1;
  bool conditional = false;
  for (std::size_t i = file.script_line(first); i < room.description_end;
       i = file.script_line(i + 1)) {
    const std::string& line = file.lines[i].text;
    const std::string directive = line.substr(0, 2);
    if (directive == "%P") add_way(ways, {room.name, text_from_column(line, 4), conditional}, "%P");
    // Set after the "%P" test and anew for each script line, so a condition locks just the script
    // line that follows it. In "%I", "%P", "%P" the first way is locked and the second is open.
    conditional = directive == "%I" || directive == "%N";
  }
}

// The game file (relative to the game folder) as a link from the folder links_from.
std::string link(const GameModel& game, const std::string& file_name, const fs::path& links_from) {
  std::error_code error;
  // Both paths are made absolute and normal first, because lexically_relative gives an empty path
  // when just one of them is absolute. From /out, the file /g/rooms/a.rm becomes ../g/rooms/a.rm.
  const fs::path file = fs::absolute(game.folder / file_name, error).lexically_normal();
  const fs::path from = fs::absolute(links_from.empty() ? fs::path(".") : links_from, error);
  return file.lexically_relative(from.lexically_normal()).generic_string();
}

}  // namespace

std::string game_map_dot(const GameModel& game, const fs::path& links_from) {
  Ways ways;
  for (const auto& [name, room] : game.rooms) {
    if (!room.recognized) continue;
    description_ways(room, ways);
    block_ways(room.source, room.blocks, name, ways);
  }
  if (game.actions) block_ways(game.actions->source, game.actions->blocks, anywhere, ways);

  const std::optional<std::string> start = game.starting_room();
  std::set<std::string> reached;
  // Without a starting room nothing is reached, and every room is drawn grey.
  if (start) {
    std::vector<std::string> todo{*start};
    reached.insert(*start);
    while (!todo.empty()) {
      // A copy, not a reference: pop_back destroys the element on the next line.
      const std::string room = todo.back();
      todo.pop_back();
      for (const auto& [way, labels] : ways) {
        // A name is pushed only when it is new to reached, so rooms that lead back to each other
        // do not keep the loop running. Ways of the action file match whichever room is being
        // handled.
        if ((way.from == room || way.from == anywhere) && reached.insert(way.to).second) {
          todo.push_back(way.to);
        }
      }
    }
  }

  std::string title = game.name;
  if (game.header && game.header_lines.size() >= 2) {
    // The second header line serves as the title; with fewer than two the game's name stays.
    title = game.header->lines[game.header_lines[1]].text;
  }
  std::string dot = "digraph " + dot_string(game.name) + " {\n";
  dot += "  graph [label=" + dot_string(title) + ", labelloc=t, fontname=\"Helvetica\"];\n";
  dot += "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  if (start) {
    dot += "  start [shape=point, width=0.15];\n";
    dot += "  start -> " + dot_string(*start) + ";\n";
  }
  // Names that already have a node. Recognized rooms go in first, so the later loop over the ways
  // adds a red node just for the ends that are left, once each.
  std::set<std::string> named;
  for (const auto& [name, room] : game.rooms) {
    if (!room.recognized) continue;
    named.insert(name);
    const std::string label = room.title != none ? room.source.lines[room.title].text : name;
    dot += "  " + dot_string(name) + " [label=" + dot_string(label) +
           ", URL=" + dot_string(link(game, "rooms/" + name + ".rm", links_from));
    if (start && name == *start) dot += ", penwidth=2";
    if (reached.count(name) == 0) dot += ", color=grey, fontcolor=grey";
    dot += "];\n";
  }
  bool uses_anywhere = false;
  for (const auto& [way, labels] : ways) {
    uses_anywhere = uses_anywhere || way.from == anywhere;
    for (const std::string& end : {way.from, way.to}) {
      if (end != anywhere && named.insert(end).second) {
        dot += "  " + dot_string(end) + " [label=" + dot_string(end + " (no room file)") +
               ", color=red, fontcolor=red];\n";
      }
    }
  }
  // The action file gets a node only when at least one way starts there.
  if (uses_anywhere) {
    dot += "  " + dot_string(anywhere) + " [label=\"act.vor (any room)\", shape=note, URL=" +
           dot_string(link(game, "act.vor", links_from)) + "];\n";
  }
  for (const auto& [way, labels] : ways) {
    std::string label;
    // Several labels share one edge, joined by commas: "open" and "north" give "open, north".
    for (const std::string& each : labels) label += (label.empty() ? "" : ", ") + each;
    dot += "  " + dot_string(way.from) + " -> " + dot_string(way.to) +
           " [label=" + dot_string(label) + (way.locked ? ", style=dashed" : "") + "];\n";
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
        // Copies the drawing by its length, since Graphviz's buffer is freed just below.
        svg.emplace(data, length);
      }
      gvFreeRenderData(data);
      // The layout hangs on the graph and the graph was laid out with this context, so they are
      // released in that order: layout, graph, context.
      gvFreeLayout(context, graph);
    }
    agclose(graph);
  }
  gvFreeContext(context);
  return svg;
}

}  // namespace kovarn::author
