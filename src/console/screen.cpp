// The screen console's raster, text layer and figures.
#include "console/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "console/font.h"
#include "text/text.h"

namespace kovarn {

namespace {

constexpr Cell blank_cell{};

// Blanks count cells from cells on: a copy of a screenful of blank cells, which is quicker than
// storing one two-byte cell at a time.
void blank_cells(Cell* cells, std::size_t count) {
  static constexpr auto blank_screen = [] {
    std::array<Cell, Screen::columns * Screen::rows> blank{};
    blank.fill(blank_cell);
    return blank;
  }();
  std::memcpy(cells, blank_screen.data(), sizeof(Cell) * count);
}

// For each pattern of a glyph row's eight bits (the leftmost pixel in the high bit), the eight
// pixels as bytes in memory order: 0xFF where the bit is set, 0 elsewhere.
constexpr std::array<std::uint64_t, 256> make_glyph_row_masks() {
  std::array<std::uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint64_t mask = 0;
    for (int x = 0; x < 8; ++x) {
      const int shift = std::endian::native == std::endian::little ? 8 * x : 56 - 8 * x;
      if (bits & (0x80 >> x)) mask |= std::uint64_t{0xFF} << shift;
    }
    masks[static_cast<std::size_t>(bits)] = mask;
  }
  return masks;
}
constexpr std::array<std::uint64_t, 256> glyph_row_masks = make_glyph_row_masks();

// Products of two coordinates need more than 64 bits.
__extension__ using wide = __int128;

// A real coordinate rounded half to even, kept in a range where every later sum and product
// fits; nullopt for NaN (such a figure draws nothing).
std::optional<std::int64_t> to_pixel(double value) {
  if (std::isnan(value)) return std::nullopt;
  constexpr double limit = 1e12;
  return static_cast<std::int64_t>(std::clamp(round_half_even(value), -limit, limit));
}

}  // namespace

Screen::Screen() {
  open_screen();
}

void Screen::open_screen() {
  top_ = 1;
  bottom_ = rows;
  colour_ = 15;
  clear_screen();
}

void Screen::clear_screen() {
  if (draws_pixels_) pixels_.fill(0);
  cells_.fill(blank_cell);
  row_ = top_;
  column_ = 1;
  ++generation_;
}

void Screen::set_text_window(int top, int bottom) {
  top_ = std::clamp(top, 1, rows);
  bottom_ = std::clamp(bottom, top_, rows);
  row_ = top_;
  column_ = 1;
}

void Screen::locate(int row, int column) {
  row_ = std::clamp(row, 1, rows);
  column_ = std::clamp(column, 1, columns + 1);
}

void Screen::set_colour(int colour) {
  colour_ = figure_colour(colour);
}

std::uint8_t Screen::figure_colour(std::int64_t colour) const {
  if (colour == foreground) return static_cast<std::uint8_t>(colour_);
  auto low = static_cast<std::uint8_t>(colour & 0xFF);
  return low > 15 ? std::uint8_t{15} : low;
}

void Screen::write_cell(int row, int column, unsigned char c, int colour) {
  if (row < 1 || row > rows || column < 1 || column > columns) return;
  auto ink = static_cast<std::uint8_t>(colour);
  cells_[(row - 1) * columns + column - 1] = Cell{c, ink};
  ++generation_;
  if (draws_pixels_) draw_glyph(row, column, c, ink);
}

void Screen::draw_glyph(int row, int column, unsigned char c, std::uint8_t ink) {
  const auto& glyph = font_glyphs[c];
  std::uint8_t* out = &pixels_[((row - 1) * cell_height) * width + (column - 1) * cell_width];
  // Eight pixels of a glyph row at once: the row's bits spread to bytes, times the colour.
  const std::uint64_t colour_bytes = ink * std::uint64_t{0x0101010101010101};
  for (int y = 0; y < cell_height; ++y, out += width) {
    const std::uint64_t row_pixels = glyph_row_masks[glyph[y]] & colour_bytes;
    std::memcpy(out, &row_pixels, sizeof row_pixels);
  }
}

std::string Screen::row_text(int row) const {
  std::string text(columns, ' ');
  for (int column = 1; column <= columns; ++column) {
    text[column - 1] = static_cast<char>(cell(row, column).character);
  }
  return text;
}

void Screen::put_character(unsigned char c) {
  if (column_ > columns) line_break();
  write_cell(row_, column_, c, colour_);
  ++column_;
}

void Screen::line_break() {
  column_ = 1;
  if (row_ >= bottom_) {
    scroll_window();
    row_ = bottom_;
  } else {
    ++row_;
  }
}

void Screen::print_text(std::string_view s, bool line_break_after) {
  // A run of characters at a time: as many as fit before column 80 go into the row at once.
  while (!s.empty()) {
    if (column_ > columns) line_break();
    const auto fitting = static_cast<std::size_t>(columns - column_ + 1);
    const std::string_view run = s.substr(0, fitting);
    write_run(row_, column_, run, colour_);
    column_ += static_cast<int>(run.size());
    s.remove_prefix(run.size());
  }
  if (line_break_after) line_break();
}

void Screen::write_run(int row, int column, std::string_view run, int colour) {
  if (row < 1 || row > rows || column < 1 || column + static_cast<int>(run.size()) - 1 > columns) {
    for (unsigned char c : run) write_cell(row, column++, c, colour);
    return;
  }
  const auto ink = static_cast<std::uint8_t>(colour);
  Cell* cells = &cells_[(row - 1) * columns + column - 1];
  for (std::size_t i = 0; i < run.size(); ++i) {
    cells[i] = Cell{static_cast<unsigned char>(run[i]), ink};
  }
  ++generation_;
  if (!draws_pixels_) return;
  for (unsigned char c : run) draw_glyph(row, column++, c, ink);
}

void Screen::scroll_window() {
  const int moved_rows = bottom_ - top_;
  Cell* cells = &cells_[(top_ - 1) * columns];
  std::memmove(cells, cells + columns, sizeof(Cell) * columns * moved_rows);
  blank_cells(cells + columns * moved_rows, columns);
  ++generation_;
  if (!draws_pixels_) return;
  constexpr int row_bytes = width * cell_height;
  std::uint8_t* pixels = &pixels_[(top_ - 1) * row_bytes];
  std::memmove(pixels, pixels + row_bytes, static_cast<std::size_t>(row_bytes) * moved_rows);
  std::memset(pixels + row_bytes * moved_rows, 0, row_bytes);
}

void Screen::clear_window() {
  blank_cells(&cells_[(top_ - 1) * columns], columns * (bottom_ - top_ + 1));
  ++generation_;
  if (!draws_pixels_) return;
  constexpr int row_bytes = width * cell_height;
  std::memset(&pixels_[(top_ - 1) * row_bytes], 0,
              static_cast<std::size_t>(row_bytes) * (bottom_ - top_ + 1));
}

void Screen::fill_raster(std::uint8_t value) {
  std::memset(pixels_.data(), value, pixels_.size());
  ++generation_;
}

Screen::PixelPatch Screen::patch_of(std::uint8_t untouched) const {
  // Untouched pixels are passed over 32 and then eight at a time; a run of touched ones ends at the
  // next untouched pixel, which memchr finds.
  const std::uint64_t pattern = untouched * std::uint64_t{0x0101010101010101};
  const auto eight = [](const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  PixelPatch patch;
  const std::uint8_t* begin = pixels_.data();
  const std::uint8_t* end = begin + pixels_.size();
  for (const std::uint8_t* at = begin; at < end;) {
    while (end - at >= 32 && ((eight(at) ^ pattern) | (eight(at + 8) ^ pattern) |
                              (eight(at + 16) ^ pattern) | (eight(at + 24) ^ pattern)) == 0) {
      at += 32;
    }
    while (end - at >= 8 && eight(at) == pattern) at += 8;
    while (at < end && *at == untouched) ++at;
    if (at == end) break;
    const void* found = std::memchr(at, untouched, static_cast<std::size_t>(end - at));
    const std::uint8_t* stop = found != nullptr ? static_cast<const std::uint8_t*>(found) : end;
    patch.spans.push_back(
        {static_cast<std::uint32_t>(at - begin), static_cast<std::uint32_t>(stop - at)});
    patch.colours.insert(patch.colours.end(), at, stop);
    at = stop;
  }
  return patch;
}

void Screen::apply_patch(const PixelPatch& patch) {
  const std::uint8_t* colours = patch.colours.data();
  for (const PixelPatch::Span& span : patch.spans) {
    std::memcpy(&pixels_[span.offset], colours, span.length);
    colours += span.length;
  }
  ++generation_;
}

void Screen::plot(std::int64_t x, std::int64_t y, std::uint8_t colour) {
  if (x >= 0 && x < width && y >= 0 && y < height)
    pixels_[static_cast<std::size_t>(y * width + x)] = colour;
}

// The pixels of a line are those of its major axis, one per step; the minor coordinate at step i
// is the start's plus i * minor / major rounded half up. Only the steps that fall on the screen
// along the major axis are visited, so a line with huge coordinates costs no more than one
// across the screen.
void Screen::draw_line(double x1, double y1, double x2, double y2, std::int64_t colour) {
  if (!draws_pixels_) return;
  const std::uint8_t ink = figure_colour(colour);
  if (draw_whole_line(x1, y1, x2, y2, ink)) return;
  auto ax = to_pixel(x1), ay = to_pixel(y1), bx = to_pixel(x2), by = to_pixel(y2);
  if (!ax || !ay || !bx || !by) return;
  ++generation_;
  std::int64_t dx = *bx - *ax, dy = *by - *ay;
  if (dx == 0 && dy == 0) {
    plot(*ax, *ay, ink);
    return;
  }
  const bool x_major = std::abs(dx) >= std::abs(dy);
  // Work in (major, minor) terms; the screen's extent along each.
  std::int64_t major0 = x_major ? *ax : *ay, minor0 = x_major ? *ay : *ax;
  std::int64_t major_delta = x_major ? dx : dy, minor_delta = x_major ? dy : dx;
  const std::int64_t major_limit = x_major ? width - 1 : height - 1;
  const std::int64_t minor_limit = x_major ? height - 1 : width - 1;
  const std::int64_t major_step = major_delta > 0 ? 1 : -1;
  const std::int64_t minor_step = minor_delta > 0 ? 1 : -1;
  const std::int64_t length = std::abs(major_delta), rise = std::abs(minor_delta);

  // Steps i in [first, last] put the major coordinate on the screen.
  std::int64_t first = major_step > 0 ? -major0 : major0 - major_limit;
  std::int64_t last = major_step > 0 ? major_limit - major0 : major0;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, length);
  if (first > last) return;

  // minor offset at step i = floor((2 i rise + length) / (2 length)); kept as quotient and
  // remainder and advanced incrementally after the first step.
  const wide denominator = 2 * static_cast<wide>(length);
  wide numerator = 2 * static_cast<wide>(first) * rise + length;
  auto quotient = static_cast<std::int64_t>(numerator / denominator);
  auto remainder = static_cast<std::int64_t>(numerator % denominator);
  const auto denominator64 = static_cast<std::int64_t>(denominator);
  const std::int64_t increment = 2 * rise;

  std::int64_t major = major0 + major_step * first;
  std::int64_t minor = minor0 + minor_step * quotient;
  for (std::int64_t i = first; i <= last; ++i) {
    if (minor >= 0 && minor <= minor_limit) {
      if (x_major) {
        pixels_[static_cast<std::size_t>(minor * width + major)] = ink;
      } else {
        pixels_[static_cast<std::size_t>(major * width + minor)] = ink;
      }
    }
    major += major_step;
    remainder += increment;
    if (remainder >= denominator64) {
      remainder -= denominator64;
      minor += minor_step;
    }
  }
}

// The common case of draw_line: whole-number ends on the screen, so nothing is rounded or
// clipped. The same pixels, one per step along the major axis; false when the line is not such
// a line.
bool Screen::draw_whole_line(double x1, double y1, double x2, double y2, std::uint8_t ink) {
  int ax = 0, ay = 0, bx = 0, by = 0;
  auto whole_on_screen = [](double value, int limit, int& pixel) {
    if (!(value >= 0 && value <= limit)) return false;
    pixel = static_cast<int>(value);
    return pixel == value;
  };
  if (!whole_on_screen(x1, width - 1, ax) || !whole_on_screen(y1, height - 1, ay) ||
      !whole_on_screen(x2, width - 1, bx) || !whole_on_screen(y2, height - 1, by)) {
    return false;
  }
  ++generation_;
  const int dx = bx - ax, dy = by - ay;
  if (dy == 0) {  // a row of pixels, as most segments of a filled picture are
    std::memset(&pixels_[static_cast<std::size_t>(ay * width + std::min(ax, bx))], ink,
                static_cast<std::size_t>(std::abs(dx) + 1));
    return true;
  }
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const int length = x_major ? std::abs(dx) : std::abs(dy);
  const int rise = x_major ? std::abs(dy) : std::abs(dx);
  const int x_step = dx > 0 ? 1 : -1, y_step = dy > 0 ? width : -width;
  const int major_step = x_major ? x_step : y_step, minor_step = x_major ? y_step : x_step;
  // The minor offset at step i is floor((2 i rise + length) / (2 length)), advanced step by step.
  int offset = ay * width + ax;
  int remainder = length;
  for (int i = 0; i <= length; ++i) {
    pixels_[static_cast<std::size_t>(offset)] = ink;
    offset += major_step;
    remainder += 2 * rise;
    if (remainder >= 2 * length) {
      remainder -= 2 * length;
      offset += minor_step;
    }
  }
  return true;
}

void Screen::draw_box(double x1, double y1, double x2, double y2, std::int64_t colour) {
  draw_line(x1, y1, x2, y1, colour);
  draw_line(x1, y2, x2, y2, colour);
  draw_line(x1, y1, x1, y2, colour);
  draw_line(x2, y1, x2, y2, colour);
}

void Screen::fill_box(double x1, double y1, double x2, double y2, std::int64_t colour) {
  if (!draws_pixels_) return;
  auto ax = to_pixel(x1), ay = to_pixel(y1), bx = to_pixel(x2), by = to_pixel(y2);
  if (!ax || !ay || !bx || !by) return;
  const std::uint8_t ink = figure_colour(colour);
  std::int64_t left = std::max<std::int64_t>(std::min(*ax, *bx), 0);
  std::int64_t right = std::min<std::int64_t>(std::max(*ax, *bx), width - 1);
  std::int64_t top = std::max<std::int64_t>(std::min(*ay, *by), 0);
  std::int64_t bottom = std::min<std::int64_t>(std::max(*ay, *by), height - 1);
  if (left > right || top > bottom) return;
  for (std::int64_t y = top; y <= bottom; ++y) {
    std::memset(&pixels_[static_cast<std::size_t>(y * width + left)], ink,
                static_cast<std::size_t>(right - left + 1));
  }
  ++generation_;
}

}  // namespace kovarn
