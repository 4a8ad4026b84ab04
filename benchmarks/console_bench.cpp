// The console's two hot paths beside the plain memory work they amount to: scrolling the
// interpreter's 14-row text window by one row against a memmove of the same bytes, and a
// 500-pixel line through Screen::draw_line against writing 500 bytes along the same path with
// no rounding or clipping. Targets: the scroll within 1.5x of the memmove, the line within 2x
// of the raw writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "console/screen.h"

namespace kovarn {
namespace {

constexpr int window_top = 17, window_bottom = 30;
constexpr int window_rows = window_bottom - window_top + 1;
constexpr std::size_t row_pixels = std::size_t{Screen::width} * Screen::cell_height;

void BM_ScrollTextWindow(benchmark::State& state) {
  Screen screen;
  screen.set_text_window(window_top, window_bottom);
  for (int row = window_top; row <= window_bottom; ++row) {
    screen.print_text("The lighthouse keeper's log, page " + std::to_string(row), true);
  }
  for (auto _ : state) {
    screen.locate(window_bottom, 1);
    screen.line_break();  // on the bottom row: the window scrolls up one row
    benchmark::DoNotOptimize(screen.pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * window_rows *
                          (row_pixels + Screen::columns * sizeof(Cell)));
}
BENCHMARK(BM_ScrollTextWindow);

// The same bytes moved and blanked by hand: 13 rows of pixels and cells up one row, the last
// row cleared.
void BM_ScrollAsMemmove(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(window_rows * row_pixels, 7);
  std::vector<Cell> cells(window_rows * Screen::columns, Cell{'x', 15});
  for (auto _ : state) {
    std::memmove(pixels.data(), pixels.data() + row_pixels, (window_rows - 1) * row_pixels);
    std::memset(pixels.data() + (window_rows - 1) * row_pixels, 0, row_pixels);
    std::memmove(cells.data(), cells.data() + Screen::columns,
                 (window_rows - 1) * Screen::columns * sizeof(Cell));
    std::fill_n(cells.data() + (window_rows - 1) * Screen::columns, Screen::columns, Cell{});
    benchmark::DoNotOptimize(pixels.data());
    benchmark::DoNotOptimize(cells.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * window_rows *
                          (row_pixels + Screen::columns * sizeof(Cell)));
}
BENCHMARK(BM_ScrollAsMemmove);

// A line 500 pixels long along x, rising 201 pixels: (70, 100) to (569, 300).
constexpr int line_x1 = 70, line_y1 = 100, line_x2 = 569, line_y2 = 300;
constexpr int line_pixels = line_x2 - line_x1 + 1;

void BM_DrawLine500(benchmark::State& state) {
  Screen screen;
  std::int64_t colour = 1;
  for (auto _ : state) {
    screen.draw_line(line_x1, line_y1, line_x2, line_y2, colour);
    colour = colour % 15 + 1;
    benchmark::DoNotOptimize(screen.pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * line_pixels);
}
BENCHMARK(BM_DrawLine500);

// The same pixels written straight into a 640 x 480 buffer: one step along x per pixel, y
// advancing by the error term, with no rounding of the ends and no clipping.
void BM_LineAsRawWrites(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(std::size_t{Screen::width} * Screen::height);
  std::uint8_t colour = 1;
  constexpr int dx = line_x2 - line_x1, dy = line_y2 - line_y1;
  for (auto _ : state) {
    std::uint8_t* out = pixels.data() + line_y1 * Screen::width + line_x1;
    int error = dx;  // 2 * dx * (fraction + 1/2), so y steps when it passes 2 * dx
    for (int i = 0; i < line_pixels; ++i) {
      *out = colour;
      ++out;
      error += 2 * dy;
      if (error >= 2 * dx) {
        error -= 2 * dx;
        out += Screen::width;
      }
    }
    colour = static_cast<std::uint8_t>(colour % 15 + 1);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * line_pixels);
}
BENCHMARK(BM_LineAsRawWrites);

}  // namespace
}  // namespace kovarn
