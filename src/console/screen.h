// The screen console's state and drawing: a 640 x 480 raster of colour indices with an 80 x 30
// text layer on top, the text window with its cursor, deferred wrap and scrolling, and the
// figures (lines, boxes, fills) with rounding and clipping. No host and no keys: see console.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn {

struct Cell {
  unsigned char character = ' ';
  std::uint8_t colour = 0;  // the colour the cell was written with; 0 for a blanked cell
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;
  static constexpr int columns = 80;
  static constexpr int rows = 30;
  static constexpr int cell_width = 8;
  static constexpr int cell_height = 16;

  Screen();

  // 640 x 480 mode: everything colour 0, window rows 1 to 30, cursor (1, 1), foreground 15.
  void open_screen();
  // Clears pictures and text to colour 0; cursor to the window's first row, column 1.
  void clear_screen();
  // Text output and scrolling confined to rows top..bottom; cursor to (top, 1).
  void set_text_window(int top, int bottom);
  // Column 81 stands for the place after column 80, before the deferred wrap.
  void locate(int row, int column);
  int cursor_row() const { return row_; }
  // 81 after a character landed in column 80 and before the deferred wrap.
  int cursor_column() const { return column_; }
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }

  // A screen that draws no pixels keeps its text cells, cursor and window exactly as one that
  // does, but leaves the raster alone: no glyphs, no scrolling of the raster, no figures. For
  // tools that play a game only for what it does and prints (the explorer); every screen draws
  // pixels unless told otherwise.
  void set_draws_pixels(bool draws) { draws_pixels_ = draws; }
  bool draws_pixels() const { return draws_pixels_; }

  void set_colour(int colour);
  int colour() const { return colour_; }

  // Writes s at the cursor, wrapping after column 80 only before the next character, then a line
  // break when asked. Going below the window's bottom row scrolls the window up one row.
  void print_text(std::string_view s, bool line_break);
  // One character at the cursor (with the deferred wrap), as print_text does.
  void put_character(unsigned char c);
  // Moves to column 1 of the next row, scrolling the window when on its bottom row.
  void line_break();

  // Writes a character into a cell and its glyph into the raster, without moving the cursor.
  void write_cell(int row, int column, unsigned char c, int colour);

  // Figures between two corners, both ends included. Coordinates are rounded half to even;
  // parts off the screen are clipped. Colour -1 means the foreground; any other value is taken
  // by its low eight bits, 16 to 255 drawing as 15.
  static constexpr std::int64_t foreground = -1;
  void draw_line(double x1, double y1, double x2, double y2, std::int64_t colour = foreground);
  void draw_box(double x1, double y1, double x2, double y2, std::int64_t colour = foreground);
  void fill_box(double x1, double y1, double x2, double y2, std::int64_t colour = foreground);

  // Blanks every row of the text window at once, as enough line breaks to scroll all of them
  // away would; the cursor does not move.
  void clear_window();

  // What one drawing did to the raster: spans of pixels and the colours they were left in, so
  // that the drawing can be done again at the cost of copying them.
  struct PixelPatch {
    struct Span {
      std::uint32_t offset = 0;
      std::uint32_t length = 0;
    };
    std::vector<Span> spans;
    std::vector<std::uint8_t> colours;  // the spans' colours, one span after the other
  };
  // For an off-screen layer: every pixel set to value. A value above 15, which no figure draws,
  // marks the pixels that drawing on the layer leaves untouched.
  void fill_raster(std::uint8_t value);
  // The pixels that no longer hold the value untouched, as a patch.
  PixelPatch patch_of(std::uint8_t untouched) const;
  void apply_patch(const PixelPatch& patch);

  // Where line entry is editing. Not part of the raster: hosts that show frames to a person draw
  // it over them (an underline, a block while inserting); dumps never contain it.
  struct Caret {
    int row = 1;
    int column = 1;
    bool insert = false;
    bool visible = false;
  };
  void set_caret(const Caret& caret) { caret_ = caret; }
  const Caret& caret() const { return caret_; }

  std::uint8_t pixel(int x, int y) const { return pixels_[y * width + x]; }
  const Cell& cell(int row, int column) const { return cells_[(row - 1) * columns + column - 1]; }
  // The 80 characters of a text row.
  std::string row_text(int row) const;
  const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }
  // Counts changes to the raster, so a host can tell whether a frame needs showing again.
  std::uint64_t generation() const { return generation_; }

  // The standard 16-colour palette as 0xRRGGBB.
  static constexpr std::array<std::uint32_t, 16> palette = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

 private:
  std::uint8_t figure_colour(std::int64_t colour) const;
  void scroll_window();
  void plot(std::int64_t x, std::int64_t y, std::uint8_t colour);
  // Characters into consecutive cells of one row, and their glyphs into the raster.
  void write_run(int row, int column, std::string_view run, int colour);
  void draw_glyph(int row, int column, unsigned char c, std::uint8_t ink);
  bool draw_whole_line(double x1, double y1, double x2, double y2, std::uint8_t ink);

  std::array<std::uint8_t, width * height> pixels_{};
  std::array<Cell, columns * rows> cells_{};
  int top_ = 1;
  int bottom_ = rows;
  int row_ = 1;
  int column_ = 1;
  int colour_ = 15;
  std::uint64_t generation_ = 0;
  Caret caret_;
  bool draws_pixels_ = true;
};

}  // namespace kovarn
