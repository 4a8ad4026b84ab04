// map: the rooms of a game and the ways between them as Graphviz DOT. One node per room (its
// title, linked to its file), an edge per GOTO or "%P" labelled with the commands or timers
// that take it, dashed behind a CHKITEM condition, the starting room marked, rooms that
// nothing reaches grey; and the map drawn as SVG through Graphviz's library. Names and titles are
// written as DOT strings, each byte as the screen shows it (code page 437) in UTF-8; the links
// are relative and percent-encoded; the start marker and the action file have node ids that no
// room has. Time linear in the rooms and ways.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "author/model/game_model.h"

namespace kovarn::author {

// links_from: the folder the URL attributes are relative to (where the drawn map will be).
std::string game_map_dot(const GameModel& game, const std::filesystem::path& links_from);

// The DOT laid out and drawn as SVG; nullopt (with Graphviz's message on stderr) on failure.
std::optional<std::string> dot_to_svg(const std::string& dot);

}  // namespace kovarn::author
