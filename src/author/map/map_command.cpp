// kovarn-author map GAME [--svg FILE].
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "author/map/map.h"
#include "author/model/commands.h"
#include "author/model/output_place.h"
#include "files/file_writes.h"

namespace kovarn::author {

namespace {

// Runs the map subcommand: the parser fills these options, then run_map reads the game and either
// prints DOT or writes an SVG. A failure returns 1 at once, while refused files still let the map
// be made and only change the final status.
struct MapOptions {
  std::string game;
  std::string svg;
};

int run_map(const MapOptions& options) {
  if (require_game_folder("map", options.game)) return 1;
  const GameModel game = read_game(options.game);
  // Files refused by the folder rule are left out of the map, each named; the status says so.
  for (const GameEntry& entry : game.refused) {
    std::cerr << "kovarn-author map: " << refused_message(game, entry) << "\n";
  }
  const int status = game.refused.empty() ? 0 : 1;
  if (options.svg.empty()) {
    std::cout << game_map_dot(game, ".");
    return status;
  }
  const std::filesystem::path out = options.svg;
  // Tested before anything is drawn or written, so a refused place is left untouched.
  if (output_in_game_folder(options.game, out)) {
    std::cerr << "kovarn-author map: " << options.svg << " is inside the game folder "
              << options.game << "; write the map somewhere else\n";
    return 1;
  }
  // Links are made relative to the folder that will hold the SVG, so they work when it is opened
  // there.
  std::optional<std::string> svg = dot_to_svg(game_map_dot(game, out.parent_path()));
  std::filesystem::path scratch = out;
  // += extends the file name instead of adding a folder: map.svg gives map.svg.part, in the same
  // folder.
  scratch += ".part";
  if (!svg || !replace_file(out, scratch, *svg)) {
    std::cerr << "kovarn-author map: cannot draw " << options.svg << "\n";
    return 1;
  }
  return status;
}

}  // namespace

Subcommand add_map_command(CLI::App& app) {
  // The parser keeps references to these fields and fills them after this function has returned.
  // The copy of the pointer held by the returned function keeps them alive until then.
  auto options = std::make_shared<MapOptions>();
  CLI::App* map = app.add_subcommand(
      "map",
      "Prints the rooms of a game and the ways between them as Graphviz DOT: an edge per "
      "GOTO or %P, dashed behind a CHKITEM, the starting room marked, unreachable rooms "
      "grey, each room linked to its file");
  map->add_option("GAME", options->game, "the game folder")->required();
  map->add_option("--svg", options->svg, "write the drawn map to this SVG file instead");
  return {map, [options] { return run_map(*options); }};
}

}  // namespace kovarn::author
