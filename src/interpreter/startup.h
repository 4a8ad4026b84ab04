// The interpreter's start-up and its three small screen operations used everywhere in play:
// asking the player (read_answer), blanking the text window, and the status line on row 17.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "interpreter/game_state.h"

namespace kovarn {

// Shows prompt exactly as given, reads one line and returns its text answer; a refused line is
// asked again ("Redo from start").
std::string read_answer(Console& console, std::string_view prompt);

// Blanks every row of the current text window, then makes rows 17 to 30 the text window with
// the cursor at row 17, column 1.
void clear_text_window(Console& console);

// Draws row 17 in yellow: a blank, the title, and "|" score "/" maximum ending in column 79.
// Afterwards the text window is rows 18 to 30, the cursor at row 18, column 1, colour 15.
void show_status_line(Console& console, const GameState& state, const std::string& title);

}  // namespace kovarn
