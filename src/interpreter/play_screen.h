// The interpreter's screen during play: the layout's named rows and colours, asking the player
// (read_answer), "Press any key...", blanking the text window, and the status line on row 17.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "interpreter/game_state.h"

namespace kovarn {

// Rows 1 to 16 hold the canvas; row 17 is the status line; below it the text window runs to row
// 30. Before a game is loaded the text window starts at the status row.
inline constexpr int status_row = 17;
inline constexpr int text_top_row = 18;
inline constexpr int last_row = 30;
inline constexpr int status_colour = 14;
inline constexpr int text_colour = 15;

// Shows prompt exactly as given, reads one line and returns its text answer; a refused line is
// asked again ("Redo from start").
std::string read_answer(Console& console, std::string_view prompt);

// "Press any key..." on its own line, then waits for a key and takes it.
void press_any_key(Console& console);

// Blanks every row of the current text window, then makes rows 17 to 30 the text window with
// the cursor at row 17, column 1.
void clear_text_window(Console& console);

// Shows the game's picture gfx/NAME.gfx on the canvas (the "%D" directive and LOADDRAW).
void show_picture(Game& game, const std::string& name);

// Draws row 17 in yellow: a blank, the title, and "|" score "/" maximum ending in column 79.
// Afterwards the text window is rows 18 to 30, the cursor at row 18, column 1, colour 15.
void show_status_line(Console& console, const GameState& state, const std::string& title);

}  // namespace kovarn
