// The screen console's text layer, scrolling and figures, and the generation a window host
// repaints by.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace kovarn {
namespace {

// Counts the pixels with a colour other than 0 in rows y0 to y1, both included, across the full
// width. A pixel drawn in colour 0 counts as unlit, so a result of 0 means the band is black, not
// that nothing was drawn there.
int lit_pixels(const Screen& screen, int y0, int y1) {
  int lit = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < Screen::width; ++x) lit += screen.pixel(x, y) != 0;
  return lit;
}

// Text and a changed colour are put in place first, so the checks hold only if open_screen resets
// the cursor, the colour, the cells and the pixels itself.
TEST(Screen, OpenScreenStartsBlankWithWhiteTextAtTopLeft) {
  Screen screen;
  screen.print_text("junk", false);
  screen.set_colour(3);
  screen.open_screen();
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.colour(), 15);
  EXPECT_EQ(lit_pixels(screen, 0, Screen::height - 1), 0);
  EXPECT_EQ(screen.row_text(1), std::string(80, ' '));
}

TEST(Screen, TextIsDrawnInTheForegroundWithItsGlyph) {
  Screen screen;
  screen.set_colour(14);
  screen.print_text("A", false);
  EXPECT_EQ(screen.cell(1, 1), (Cell{'A', 14}));
  // The cell at row 1, column 1 covers x 0 to 7 and y 0 to 15. Collecting its colours in a set
  // shows that the glyph has both lit and unlit pixels and that no third colour appears.
  std::set<int> colours;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) colours.insert(screen.pixel(x, y));
  EXPECT_EQ(colours, (std::set<int>{0, 14}));
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(Screen, EightyCharactersAndALineBreakGoDownOneRow) {
  Screen screen;
  screen.locate(20, 1);
  // The 80 characters fill row 20 and leave the wrap pending, so the line break uses it up and
  // lands on row 21. A wrap done at once would have gone to row 21 first and then on to row 22.
  screen.print_text(std::string(80, 'x'), true);
  EXPECT_EQ(screen.cursor_row(), 21);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.row_text(21), std::string(80, ' '));
}

TEST(Screen, WrapIsDeferredUntilTheNextCharacter) {
  Screen screen;
  screen.locate(5, 1);
  screen.print_text(std::string(80, 'x'), false);
  EXPECT_EQ(screen.cursor_row(), 5);
  // Column 81 lies past the last real column and marks a pending wrap: the row is full, but the
  // cursor stays on it until another character comes.
  EXPECT_EQ(screen.cursor_column(), 81);
  screen.print_text("y", false);
  EXPECT_EQ(screen.cell(6, 1).character, 'y');
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(Screen, ScrollingMovesOnlyTheWindowAndLeavesThePictureAbove) {
  Screen screen;
  screen.draw_line(40, 0, 602, 244, 12);
  screen.draw_box(40, 0, 602, 244, 15);
  auto picture = screen.pixels();
  // Text row n covers pixel rows 16(n-1) to 16n-1, so a window starting at row 17 starts at y 256.
  // The picture ends at y 244, and scrolling must leave everything above 256 as it was.
  screen.set_text_window(17, 30);
  screen.set_colour(7);
  for (int i = 0; i < 14; ++i) screen.print_text("line " + std::to_string(i), true);
  // Row 17 held "line 0" and has scrolled away; the last line printed is on row 29.
  EXPECT_EQ(screen.row_text(17).substr(0, 6), "line 1");
  EXPECT_EQ(screen.row_text(29).substr(0, 7), "line 13");
  EXPECT_EQ(screen.row_text(30), std::string(80, ' '));
  // A row freed by scrolling goes back to colour 0 and does not take the current text colour, 7.
  EXPECT_EQ(screen.cell(30, 1).colour, 0);
  EXPECT_EQ(screen.cursor_row(), 30);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < Screen::width; ++x)
      ASSERT_EQ(screen.pixel(x, y), picture[y * 640 + x]) << x << "," << y;
  EXPECT_EQ(lit_pixels(screen, 464, 479), 0);  // the blanked bottom row
}

TEST(Screen, ClearScreenKeepsWindowAndColour) {
  Screen screen;
  screen.set_text_window(18, 30);
  screen.set_colour(4);
  screen.print_text("hello", true);
  // The fill covers the whole raster, so the clear has to reach the pixels above the text window
  // too, although the cursor returns to the window's top row.
  screen.fill_box(0, 0, 639, 479, 2);
  screen.clear_screen();
  EXPECT_EQ(lit_pixels(screen, 0, 479), 0);
  EXPECT_EQ(screen.cursor_row(), 18);
  EXPECT_EQ(screen.window_top(), 18);
  EXPECT_EQ(screen.colour(), 4);
  EXPECT_EQ(screen.cell(18, 1), Cell{});
}

TEST(Screen, FigureWithoutColourUsesTheForeground) {
  Screen screen;
  screen.set_colour(14);
  screen.draw_line(10, 10, 20, 10);
  EXPECT_EQ(screen.pixel(10, 10), 14);
  EXPECT_EQ(screen.pixel(20, 10), 14);
  EXPECT_EQ(screen.pixel(21, 10), 0);
}

TEST(Screen, ColourRules) {
  // The results fit one rule: -1 means the foreground, and otherwise the low eight bits count,
  // with values above 15 drawn as 15. So 257 gives 1, 999 leaves 231 and gives 15, and -256 leaves
  // 0.
  struct Case {
    std::int64_t given;
    int drawn;
  } cases[] = {{-1, 14}, {0, 0},   {9, 9},    {15, 15}, {16, 15},  {255, 15},
               {256, 0}, {257, 1}, {271, 15}, {-2, 15}, {999, 15}, {-256, 0}};
  for (auto [given, drawn] : cases) {
    Screen screen;
    screen.set_colour(14);
    // The pixel starts in colour 3, so that drawing in colour 0 can be told from drawing nothing.
    screen.fill_box(5, 5, 5, 5, 3);
    screen.draw_line(5, 5, 5, 5, given);
    EXPECT_EQ(screen.pixel(5, 5), drawn) << "colour " << given;
  }
}

TEST(Screen, CoordinatesRoundHalfToEven) {
  Screen screen;
  // Both halves go to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4. Rounding halves up
  // would light (3, 4) instead.
  screen.draw_line(2.5, 3.5, 2.5, 3.5, 9);  // (2, 4)
  EXPECT_EQ(screen.pixel(2, 4), 9);
  screen.draw_line(7.5, 0.4, 7.5, 0.4, 10);  // (8, 0)
  EXPECT_EQ(screen.pixel(8, 0), 10);
  EXPECT_EQ(screen.pixel(7, 0), 0);
}

// The points of the line by the defining rule, for every step, unclipped.
std::set<std::pair<long, long>> reference_line(long x1, long y1, long x2, long y2) {
  std::set<std::pair<long, long>> points;
  long dx = x2 - x1, dy = y2 - y1;
  // A line with equal width and height counts as x-major. The loop steps one pixel at a time along
  // the longer axis, so each step gives exactly one point.
  bool x_major = std::labs(dx) >= std::labs(dy);
  long length = x_major ? std::labs(dx) : std::labs(dy);
  long rise = x_major ? std::labs(dy) : std::labs(dx);
  for (long i = 0; i <= length; ++i) {
    // This is i * rise / length rounded to the nearest whole number, halves up, in integers only.
    // From (300, 120) to (41, 1), length is 259 and rise 119: step 1 gives 497 / 518 = 0 and step
    // 2 gives 735 / 518 = 1, so the line passes (299, 120) and (298, 119). A single point has
    // length 0 and must skip the division.
    long offset = length == 0 ? 0 : (2 * i * rise + length) / (2 * length);
    long major = (x_major ? x1 : y1) + (((x_major ? dx : dy) > 0) ? i : -i);
    long minor = (x_major ? y1 : x1) + (((x_major ? dy : dx) > 0) ? offset : -offset);
    long x = x_major ? major : minor, y = x_major ? minor : major;
    // Points are dropped only after being computed from the true ends. Cutting the ends to the
    // screen first and stepping between those could shift the rounding and light other pixels.
    if (x >= 0 && x < 640 && y >= 0 && y < 480) points.insert({x, y});
  }
  return points;
}

// Gives the lit pixels without their colours, so a comparison with reference_line needs a blank
// screen and a line in a colour other than 0.
std::set<std::pair<long, long>> lit_points(const Screen& screen) {
  std::set<std::pair<long, long>> points;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (screen.pixel(x, y)) points.insert({x, y});
  return points;
}

TEST(Screen, LinesIncludeBothEndsAndAreClippedExactly) {
  // The cases cover steep and shallow lines, different directions, ends far off the screen and a
  // single point. The last line lies wholly to the right of the screen, so its expected set is
  // empty.
  const long cases[][4] = {{300, 120, 41, 1},       {0, 0, 639, 479},  {-100, -50, 700, 530},
                           {639, 0, 0, 479},        {10, 400, 10, 20}, {-500, 240, 1500, 250},
                           {320, -1000, 330, 2000}, {5, 5, 5, 5},      {700, 10, 800, 20}};
  for (const auto& c : cases) {
    Screen screen;
    screen.draw_line(static_cast<double>(c[0]), static_cast<double>(c[1]),
                     static_cast<double>(c[2]), static_cast<double>(c[3]), 15);
    EXPECT_EQ(lit_points(screen), reference_line(c[0], c[1], c[2], c[3]))
        << c[0] << "," << c[1] << " - " << c[2] << "," << c[3];
  }
}

// Lines with whole-number ends on the screen take a faster way; they must light the same
// pixels as the general way, which the same ends plus a quarter (rounded away again) take.
TEST(Screen, WholeNumberLinesDrawAsTheGeneralWayDoes) {
  Screen whole, general;
  std::uint32_t seed = 12345;
  // Returns a number from 0 to limit - 1. The fixed seed and the wrapping unsigned arithmetic give
  // the same lines on every run.
  auto next = [&](int limit) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(limit));
  };
  for (int i = 0; i < 3000; ++i) {
    // Colours run from 1 to 15, since a line in colour 0 on the black background would hide a
    // difference.
    const int x1 = next(640), y1 = next(480), colour = 1 + next(15);
    // Short lines in every direction as well as long ones, and rows of pixels either way.
    const int x2 = i % 2 ? next(640) : std::clamp(x1 + next(21) - 10, 0, 639);
    // Every third line is horizontal. Of the rest, odd ones end anywhere and even ones within 10
    // pixels of the start, clamped so that both ends stay on the screen.
    const int y2 = i % 3 == 0 ? y1 : i % 2 ? next(480) : std::clamp(y1 + next(21) - 10, 0, 479);
    whole.draw_line(x1, y1, x2, y2, colour);
    general.draw_line(x1 + 0.25, y1 + 0.25, x2 + 0.25, y2 + 0.25, colour);
    if (i < 40) {
      // The two shared screens pile lines on top of each other, so the check against
      // reference_line needs a screen holding this line alone.
      Screen alone;
      alone.draw_line(x1, y1, x2, y2, 15);
      EXPECT_EQ(lit_points(alone), reference_line(x1, y1, x2, y2));
    }
  }
  EXPECT_TRUE(whole.pixels() == general.pixels());
}

// Blanking the window at once leaves the screen as 30 line breaks do.
TEST(Screen, ClearWindowIsThirtyLineBreaks) {
  // Each pair is the window's top row and the cursor's row. The last one puts the cursor on row
  // 17, just above a window that starts at row 18.
  for (const auto& [top, row] : {std::pair{18, 25}, std::pair{17, 30}, std::pair{18, 17}}) {
    Screen broken, cleared;
    for (Screen* screen : {&broken, &cleared}) {
      screen->draw_line(0, 0, 639, 479, 12);  // a picture that reaches into the window
      screen->set_text_window(top, 30);
      for (int i = 0; i < 20; ++i) screen->print_text("line " + std::to_string(i), true);
      // Column 81 leaves a wrap pending when the clearing starts.
      screen->locate(row, 81);
    }
    for (int i = 0; i < 30; ++i) broken.line_break();
    cleared.clear_window();
    EXPECT_TRUE(broken.pixels() == cleared.pixels()) << top << " " << row;
    for (int r = 1; r <= 30; ++r) EXPECT_EQ(broken.row_text(r), cleared.row_text(r)) << r;
  }
}

TEST(Screen, HugeAndInvalidCoordinatesNeitherHangNorCrash) {
  Screen screen;
  // The ends lie beyond the 32-bit integer range, and those of the next line beyond the 64-bit
  // one. Since this line crosses the whole screen, both edge pixels must be lit.
  screen.draw_line(-9e9, 240, 9e9, 240, 15);
  EXPECT_EQ(screen.pixel(0, 240), 15);
  EXPECT_EQ(screen.pixel(639, 240), 15);
  screen.draw_line(1e300, 0, -1e300, 479, 15);
  // No pixel is expected from a line with an end that is not a number; the call only has to
  // return.
  screen.draw_line(std::nan(""), 0, 10, 10, 15);
  screen.fill_box(-1e18, -1e18, 1e18, 1e18, 2);
  EXPECT_EQ(screen.pixel(320, 240), 2);
}

TEST(Screen, BoxesAndFillsIncludeTheirCornersAndClip) {
  Screen screen;
  screen.draw_box(40, 0, 602, 244, 15);
  EXPECT_EQ(screen.pixel(40, 0), 15);
  EXPECT_EQ(screen.pixel(602, 244), 15);
  EXPECT_EQ(screen.pixel(40, 244), 15);
  // The pixel just inside the corner stays 0, as draw_box draws the outline only.
  EXPECT_EQ(screen.pixel(41, 1), 0);
  screen.fill_box(600, 470, 700, 500, 4);
  EXPECT_EQ(screen.pixel(639, 479), 4);
  EXPECT_EQ(screen.pixel(600, 470), 4);
  EXPECT_EQ(screen.pixel(599, 470), 0);
}

}  // namespace
}  // namespace kovarn

namespace kovarn {
namespace {

// A screen that draws no pixels keeps the same text, cursor and scrolling as one that does, and
// leaves its raster alone.
TEST(Screen, WithoutPixelsKeepsTheTextAndLeavesTheRaster) {
  Screen drawn, text_only;
  text_only.set_draws_pixels(false);
  for (Screen* screen : {&drawn, &text_only}) {
    screen->set_text_window(18, 30);
    for (int i = 0; i < 40; ++i) screen->print_text("line " + std::to_string(i), true);
    screen->draw_line(40, 0, 602, 244, 12);
    screen->fill_box(100, 100, 200, 150, 3);
  }
  for (int row = 1; row <= Screen::rows; ++row) {
    EXPECT_EQ(text_only.row_text(row), drawn.row_text(row)) << row;
  }
  EXPECT_EQ(text_only.cursor_row(), drawn.cursor_row());
  // This shows that the same calls do light pixels on an ordinary screen, without which the zero
  // below would prove nothing.
  EXPECT_GT(lit_pixels(drawn, 0, Screen::height - 1), 0);
  EXPECT_EQ(lit_pixels(text_only, 0, Screen::height - 1), 0);
}

// Text printed in one call lands as character after character does: cells, colours, glyphs,
// the deferred wrap and the scrolling, from any column and at any length.
TEST(Screen, PrintTextIsCharacterAfterCharacter) {
  std::string text;
  // The codes run from 32 to 231, so there are no control characters, but many lie above 127.
  // Where char is signed those are negative, hence the cast to unsigned char before put_character.
  for (int i = 0; i < 300; ++i) text += static_cast<char>(32 + (i * 7) % 200);
  for (const int column : {1, 2, 79, 80, 81}) {
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, std::size_t{80}, std::size_t{81}, std::size_t{300}}) {
      Screen whole, one_by_one;
      for (Screen* screen : {&whole, &one_by_one}) {
        screen->set_text_window(20, 30);
        screen->set_colour(11);
        // Starting on row 29 of a window ending at row 30, the 300 characters must scroll. Column
        // 81 starts with a wrap already pending.
        screen->locate(29, column);
      }
      whole.print_text(std::string_view(text).substr(0, length), false);
      for (std::size_t i = 0; i < length; ++i) {
        one_by_one.put_character(static_cast<unsigned char>(text[i]));
      }
      SCOPED_TRACE(std::to_string(column) + " " + std::to_string(length));
      // Compared before anything more is printed, so that a pending wrap shows: 80 characters from
      // column 1 must leave both cursors at 81. The "!" then makes both screens carry it out.
      EXPECT_EQ(whole.cursor_column(), one_by_one.cursor_column());
      whole.print_text("!", true);
      one_by_one.put_character('!');
      one_by_one.line_break();
      EXPECT_TRUE(whole.pixels() == one_by_one.pixels());
      for (int row = 1; row <= Screen::rows; ++row) {
        for (int c = 1; c <= Screen::columns; ++c) {
          ASSERT_EQ(whole.cell(row, c), one_by_one.cell(row, c)) << row << "," << c;
        }
      }
      EXPECT_EQ(whole.cursor_row(), one_by_one.cursor_row());
      EXPECT_EQ(whole.cursor_column(), one_by_one.cursor_column());
    }
  }
}

// A patch holds exactly the pixels that no longer hold the untouched value, in runs of every
// length and at every alignment, and puts them back where they were.
TEST(Screen, APatchPutsBackExactlyTheTouchedPixels) {
  // Drawing yields only colours 0 to 15, so 200 cannot be mistaken for a drawn pixel, and a pixel
  // drawn in colour 0 still counts as touched.
  constexpr std::uint8_t untouched = 200;
  Screen layer, expected, patched;
  layer.fill_raster(untouched);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  for (int x = 0, y = 0; y < Screen::height; ++y) {
    // The next start is 1 to 40 pixels after this start, not after the run's end. Runs of up to 20
    // pixels can therefore touch or overlap, and joined stretches may be longer or change colour
    // midway.
    for (x = static_cast<int>(next() % 40); x < Screen::width;
         x += 1 + static_cast<int>(next() % 40)) {
      const int run = 1 + static_cast<int>(next() % 20);
      layer.draw_line(x, y, std::min(x + run - 1, Screen::width - 1), y, next() % 16);
    }
  }
  layer.draw_line(0, 0, Screen::width - 1, 0, 0);  // a run that fills a whole row
  // Both targets start in colour 7, so touched pixels of colour 0 show up as black, and any pixel
  // the patch should have left alone shows up as well.
  expected.fill_box(0, 0, Screen::width - 1, Screen::height - 1, 7);
  patched.fill_box(0, 0, Screen::width - 1, Screen::height - 1, 7);
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      if (layer.pixel(x, y) != untouched) expected.draw_line(x, y, x, y, layer.pixel(x, y));
    }
  }
  patched.apply_patch(layer.patch_of(untouched));
  EXPECT_TRUE(patched.pixels() == expected.pixels());
}

// A window repaints only when the screen's generation or the caret changed: every change to
// what the screen shows moves the generation on, text printed above all, or the window would
// keep showing the frame before it.
TEST(Screen, EveryChangeToWhatItShowsMovesTheGenerationOn) {
  const struct {
    const char* name;
    std::function<void(Screen&)> change;
  } changes[] = {
      {"text printed", [](Screen& s) { s.print_text("Hello", false); }},
      {"text printed with a line break", [](Screen& s) { s.print_text("Hello", true); }},
      {"a character put", [](Screen& s) { s.put_character('A'); }},
      {"a line break that scrolls",
       [](Screen& s) {
         s.locate(30, 1);
         s.line_break();
       }},
      {"text that wraps and scrolls",
       [](Screen& s) {
         // The "a" takes column 80 of the bottom row, and the "b" carries out the wrap, which has
         // to scroll.
         s.locate(30, 80);
         s.print_text("ab", false);
       }},
      {"a cell written", [](Screen& s) { s.write_cell(5, 5, 'x', 14); }},
      {"a line drawn", [](Screen& s) { s.draw_line(0, 0, 100, 100, 4); }},
      {"a box drawn", [](Screen& s) { s.draw_box(10, 10, 50, 50, 2); }},
      {"a box filled", [](Screen& s) { s.fill_box(10, 10, 50, 50, 1); }},
      {"the window cleared", [](Screen& s) { s.clear_window(); }},
      {"the screen cleared", [](Screen& s) { s.clear_screen(); }},
  };
  for (const auto& each : changes) {
    Screen screen;
    screen.open_screen();
    // Text is on the screen before the generation is read, so the clearing and scrolling changes
    // have something to alter.
    screen.print_text("Before", true);
    const std::uint64_t before = screen.generation();
    each.change(screen);
    EXPECT_NE(screen.generation(), before) << each.name;
  }
  // Text printed after text: each print moves it on again.
  Screen screen;
  screen.open_screen();
  // The set holds every generation seen so far, so going back to an earlier value fails too, not
  // just staying at the last one.
  std::set<std::uint64_t> seen{screen.generation()};
  for (const char* text : {"one", "two", "three"}) {
    screen.print_text(text, true);
    EXPECT_TRUE(seen.insert(screen.generation()).second) << text;
  }
}

}  // namespace
}  // namespace kovarn
