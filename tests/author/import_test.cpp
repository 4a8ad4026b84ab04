// kovarn-author import: fixtures made here (PNGs written with libpng, SVGs as text) imported by
// the command, then drawn by kovarn's renderer (render, and kovarn-run at start-up) and compared
// pixel for pixel with the mapped source; segment counts against one segment per row run; the
// placement, the warnings, --max-segments and --simplify, damaged sources, and hostile SVGs
// (embedded images past the pixel limit, filters that would run for hours, sizes out of range).
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "author/import/import.h"
#include "console/screen.h"
#include "drawing/drawing.h"
#include "support/support.h"

namespace kovarn::author {
// This test program reads SVGs itself through librsvg, whose text goes through fontconfig, which
// keeps allocations to the end of the process: the leak checker of a sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::run_kovarn;
using kovarn::testing::RunResult;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

std::string png_of(const SourceImage& image) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(
      png_image_write_to_memory(&info, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

// The screen as colour numbers, read back from a PNG of the standard palette.
std::vector<int> screen_colours(const fs::path& png) {
  const std::string bytes = read_file(png);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<int> colours;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return colours;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return colours;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const std::uint32_t value =
        std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    int colour = -1;
    for (int c = 0; c < 16; ++c) {
      if (Screen::palette[static_cast<std::size_t>(c)] == value) colour = c;
    }
    colours.push_back(colour);
  }
  return colours;
}

Rgba rgba_of(int colour) {
  const std::uint32_t rgb = Screen::palette[static_cast<std::size_t>(colour)];
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb), 255};
}

SourceImage blank(int width, int height) {
  return {width, height,
          std::vector<Rgba>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
}

void set(SourceImage& image, int x, int y, Rgba colour) {
  image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
               static_cast<std::size_t>(x)] = colour;
}

// What the picture shows once drawn: its colour where opaque, the cleared canvas elsewhere (and
// black off the canvas, on a screen that showed nothing before).
int expected_colour(const MappedPicture& picture, int x, int y) {
  const std::int8_t colour = picture.at(x, y);
  if (colour != transparent) return colour;
  const std::int8_t cleared = cleared_canvas_colour(x, y);
  return cleared == transparent ? 0 : cleared;
}

// One segment per run of one colour along a row, counting only pixels the cleared canvas does
// not already show: the simple reference the segment counts are held against.
std::size_t reference_runs(const MappedPicture& picture) {
  std::size_t runs = 0;
  const Placement& p = picture.place;
  for (int y = p.y; y < p.y + p.height; ++y) {
    int previous = -2;
    for (int x = p.x; x < p.x + p.width; ++x) {
      const std::int8_t colour = picture.at(x, y);
      const bool drawn = colour != transparent && colour != cleared_canvas_colour(x, y);
      const int here = drawn ? colour : -2;
      if (drawn && here != previous) ++runs;
      previous = here;
    }
  }
  return runs;
}

std::size_t record_count(const std::string& drawing) {
  std::size_t count = 0;
  for (std::size_t at = drawing.find("\r\n"); at != std::string::npos;
       at = drawing.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

// Every record is 19 characters in the format's columns, ended by CR LF.
void expect_well_formed(const std::string& drawing) {
  std::size_t start = 0;
  while (start < drawing.size()) {
    const std::size_t end = drawing.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string record = drawing.substr(start, end - start);
    ASSERT_EQ(record.size(), 19u) << record;
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i % 4 == 3) {
        EXPECT_EQ(record[i], ' ') << record;
      } else {
        EXPECT_TRUE(record[i] >= '0' && record[i] <= '9') << record;
      }
    }
    start = end + 2;
  }
}

class Import : public ::testing::Test {
 protected:
  // librsvg's text goes through fontconfig, which keeps allocations to the end of the process:
  // no leak reports from it.
  void SetUp() override {
    const std::string leaks =
        "suppressions=" + (kovarn::testing::source_dir() / "tests/author/graphviz.supp").string();
    setenv("LSAN_OPTIONS", leaks.c_str(), 1);
  }
  void TearDown() override { unsetenv("LSAN_OPTIONS"); }

  // Imports the source with the arguments, renders the drawing with kovarn-author render, and
  // compares the screen with the mapped picture inside the placed area.
  void import_and_compare(const std::string& source, const std::vector<std::string>& extra,
                          const MappedPicture& expected) {
    std::vector<std::string> args = {"import", source, "out.gfx"};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = run_author(dir_.path(), args);
    ASSERT_EQ(run.status, 0) << run.errors;
    output_ = run.transcript;
    errors_ = run.errors;
    drawing_ = read_file(dir_ / "out.gfx");
    expect_well_formed(drawing_);
    const RunResult render = run_author(dir_.path(), {"render", "out.gfx", "out.png"});
    ASSERT_EQ(render.status, 0) << render.errors;
    const std::vector<int> screen = screen_colours(dir_ / "out.png");
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(Screen::width * Screen::height));
    const Placement& p = expected.place;
    int wrong = 0;
    for (int y = p.y; y < p.y + p.height; ++y) {
      for (int x = p.x; x < p.x + p.width; ++x) {
        const int shown = screen[static_cast<std::size_t>(y * Screen::width + x)];
        if (shown != expected_colour(expected, x, y) && ++wrong <= 5) {
          ADD_FAILURE() << source << ": pixel " << x << "," << y << " shows " << shown
                        << ", the source maps to " << expected_colour(expected, x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << source;
  }

  TempDir dir_;
  std::string output_, errors_, drawing_;
};

// 16 bands of the 16 colours, a transparent notch in each, a transparent strip below, and a
// slanting line through them in colours that change along it.
int fixture_colour(int x, int y) {
  if (y >= 30) return transparent;
  if (x == 3 * y) return 15 - y % 16;
  if (y >= 10 && y < 14 && x % 6 >= 2 && x % 6 < 4) return transparent;
  return x / 6;
}

SourceImage sixteen_colours() {
  SourceImage image = blank(96, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 96; ++x) {
      const int colour = fixture_colour(x, y);
      if (colour != transparent) set(image, x, y, rgba_of(colour));
    }
  }
  return image;
}

TEST_F(Import, SixteenColoursAndTransparencyDrawExactlyAtTheirOwnSize) {
  const SourceImage image = sixteen_colours();
  write_file(dir_ / "colours.png", png_of(image));
  // Placed in the canvas's corner, and across the frame's top left corner (where black has to
  // be drawn over the white frame, and where the screen outside the canvas is not cleared).
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Placement place;
  };
  const Case cases[] = {
      {"centred in the canvas", {}, {41 + (561 - 96) / 2, 1 + (243 - 40) / 2, 96, 40}},
      {"over the frame's corner", {"--at", "10,0"}, {10, 0, 96, 40}},
  };
  for (const Case& c : cases) {
    MappedPicture expected{c.place, {}};
    for (const Rgba& p : image.pixels) {
      expected.colours.push_back(
          p.a == 0 ? transparent : static_cast<std::int8_t>(nearest_colour(p.r, p.g, p.b)));
    }
    // The palette maps to itself.
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 96; ++x) {
        ASSERT_EQ(expected.colours[static_cast<std::size_t>(y * 96 + x)], fixture_colour(x, y));
      }
    }
    import_and_compare("colours.png", c.args, expected);
    EXPECT_LE(record_count(drawing_), reference_runs(expected)) << c.what;
    EXPECT_NE(output_.find("colours used: 0 black, 1 blue"), std::string::npos) << output_;
    EXPECT_NE(output_.find("15 white"), std::string::npos) << output_;
    // Black is drawn only where the cleared canvas is not black already.
    const bool black_drawn = drawing_.find(" 000\r\n") != std::string::npos;
    EXPECT_EQ(black_drawn, c.place.x < 41) << c.what;
  }
}

TEST_F(Import, TheDrawingShowsTheSameInKovarn) {
  write_file(dir_ / "colours.png", png_of(sixteen_colours()));
  ASSERT_EQ(run_author(dir_.path(), {"import", "colours.png", "welcome2.gfx"}).status, 0);
  ASSERT_EQ(run_author(dir_.path(), {"render", "welcome2.gfx", "render.png"}).status, 0);
  const RunResult run = run_kovarn(dir_.path(), "", {"--png", "kovarn.png"});
  EXPECT_EQ(run.status, 3) << run.errors;
  const std::vector<int> rendered = screen_colours(dir_ / "render.png");
  const std::vector<int> shown = screen_colours(dir_ / "kovarn.png");
  ASSERT_EQ(shown.size(), rendered.size());
  // The canvas as kovarn shows it at start-up (the text below holds its banner and prompt).
  for (int y = canvas_top; y <= canvas_bottom; ++y) {
    for (int x = canvas_left; x <= canvas_right; ++x) {
      const auto at = static_cast<std::size_t>(y * Screen::width + x);
      ASSERT_EQ(shown[at], rendered[at]) << x << "," << y;
    }
  }
}

// Lines drawn with kovarn's own line rule at many slants, each in one colour, not touching:
// each comes back as one segment.
TEST_F(Import, LineArtKeepsOneSegmentALine) {
  Screen screen;
  screen.open_screen();
  std::vector<PictureSegment> lines;
  int colour = 1;
  for (int i = 0; i < 12; ++i) {
    const int x = 50 + i * 45, y = 10;
    lines.push_back({x, y, x + 5 + i * 3, y + 100 - i * 7, colour});
    lines.push_back({x + 40, y + 120, x + 2, y + 125 + i * 9, colour % 14 + 1});
    colour = colour % 14 + 1;
  }
  SourceImage image = blank(561, 243);
  for (const PictureSegment& s : lines) screen.draw_line(s.x1, s.y1, s.x2, s.y2, s.colour);
  for (int y = 1; y <= 243; ++y) {
    for (int x = 41; x <= 601; ++x) {
      const int c = screen.pixel(x, y);
      if (c != 0) set(image, x - 41, y - 1, rgba_of(c));
    }
  }
  write_file(dir_ / "lines.png", png_of(image));
  MappedPicture expected{{41, 1, 561, 243}, {}};
  for (const Rgba& p : image.pixels) {
    expected.colours.push_back(p.a == 0 ? transparent
                                        : static_cast<std::int8_t>(nearest_colour(p.r, p.g, p.b)));
  }
  import_and_compare("lines.png", {}, expected);
  // One segment a line; one per row run would need many more.
  EXPECT_EQ(record_count(drawing_), lines.size()) << drawing_;
  EXPECT_GT(reference_runs(expected), 4 * lines.size());
}

// Lines crossing each other, each drawn over the ones before in another colour: each still
// comes back as about one segment, drawn under the lines that cross it.
TEST_F(Import, CrossingLinesStayWhole) {
  Screen screen;
  screen.open_screen();
  std::vector<PictureSegment> lines;
  for (int i = 0; i < 10; ++i) {
    lines.push_back({41 + i * 50, 5, 140 + i * 45, 235, 1 + i % 15});        // falling to the right
    lines.push_back({41, 20 + i * 22, 600, 30 + i * 19, 2 + (i + 7) % 14});  // across
  }
  for (const PictureSegment& s : lines) screen.draw_line(s.x1, s.y1, s.x2, s.y2, s.colour);
  SourceImage image = blank(561, 243);
  for (int y = 1; y <= 243; ++y) {
    for (int x = 41; x <= 601; ++x) {
      if (screen.pixel(x, y) != 0) set(image, x - 41, y - 1, rgba_of(screen.pixel(x, y)));
    }
  }
  write_file(dir_ / "crossing.png", png_of(image));
  MappedPicture expected{{41, 1, 561, 243}, {}};
  for (const Rgba& p : image.pixels) {
    expected.colours.push_back(p.a == 0 ? transparent
                                        : static_cast<std::int8_t>(nearest_colour(p.r, p.g, p.b)));
  }
  import_and_compare("crossing.png", {}, expected);
  // 100 crossings would split the lines into 120 pieces or more; a few pixels may need a
  // segment of their own where a line cannot be drawn over one that crosses it.
  EXPECT_LE(record_count(drawing_), lines.size() + lines.size() / 2) << drawing_;
}

const char* const line_art_svg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="280" height="120">
  <line x1="10" y1="10" x2="270" y2="10" stroke="#FFFF55" stroke-width="1"/>
  <line x1="10.5" y1="20" x2="10.5" y2="110" stroke="#55FFFF" stroke-width="1"/>
  <line x1="20" y1="20" x2="140" y2="100" stroke="#FF5555" stroke-width="2"/>
  <rect x="150" y="30" width="60" height="40" fill="#0000AA" stroke="#FFFFFF"/>
  <circle cx="240" cy="70" r="25" fill="#AA5500"/>
  <text x="150" y="105" font-family="sans-serif" font-size="16" fill="#55FF55">Kovarn</text>
</svg>
)";

// The source mapped as the importer maps it, for comparing its drawing with.
MappedPicture mapped_svg(const std::string& svg, const Placement& place, Dither dither) {
  const Decoded drawn = render_svg(svg, place.width, place.height, dither == Dither::none);
  EXPECT_TRUE(drawn.image) << drawn.error;
  if (!drawn.image) return {place, {}};
  return map_colours(*drawn.image, place, dither);
}

TEST_F(Import, AnSvgOfLinesAFilledShapeAndTextDrawsExactly) {
  write_file(dir_ / "art.svg", line_art_svg);
  // Scaled to fit the canvas by default; at its own size where asked.
  const double scale = std::min(561.0 / 280, 243.0 / 120);
  const int w = static_cast<int>(std::floor(280 * scale + 0.5));
  const int h = static_cast<int>(std::floor(120 * scale + 0.5));
  struct Case {
    std::vector<std::string> args;
    Placement place;
  };
  const Case cases[] = {
      {{}, {41 + (561 - w) / 2, 1 + (243 - h) / 2, w, h}},
      {{"--at", "100,50", "--size", "280x120"}, {100, 50, 280, 120}},
  };
  for (const Case& c : cases) {
    const MappedPicture expected = mapped_svg(line_art_svg, c.place, Dither::none);
    // Crisp: the lines and shapes keep their own colours, nothing in between.
    std::array<std::size_t, 16> used{};
    for (std::int8_t colour : expected.colours) {
      if (colour != transparent) ++used[static_cast<std::size_t>(colour)];
    }
    for (int colour : {14, 11, 12, 1, 15, 6, 10})
      EXPECT_GT(used[static_cast<std::size_t>(colour)], 0u) << colour;
    EXPECT_EQ(used[7] + used[8], 0u) << "grey from anti-aliasing";
    import_and_compare("art.svg", c.args, expected);
    EXPECT_LE(record_count(drawing_), reference_runs(expected));
  }
}

// A photograph-like picture: smooth gradients in every direction.
SourceImage gradient(int width, int height) {
  SourceImage image = blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      set(image, x, y,
          {static_cast<std::uint8_t>(255 * u), static_cast<std::uint8_t>(255 * v),
           static_cast<std::uint8_t>(255 * (0.5 + 0.5 * std::sin(6 * u + 3 * v))), 255});
    }
  }
  return image;
}

TEST_F(Import, ADitheredGradientDrawsExactly) {
  const SourceImage image = gradient(200, 100);
  write_file(dir_ / "photo.png", png_of(image));
  for (const auto& [option, dither] :
       {std::pair{"--dither", Dither::diffusion}, std::pair{"--dither=ordered", Dither::ordered}}) {
    const Placement place{41 + (561 - 200) / 2, 1 + (243 - 100) / 2, 200, 100};
    const MappedPicture expected = map_colours(image, place, dither);
    import_and_compare("photo.png", {option}, expected);
    EXPECT_LE(record_count(drawing_), reference_runs(expected)) << option;
    // Dithering mixes many colours where plain mapping gives bands.
    std::array<bool, 16> used{};
    for (std::int8_t colour : expected.colours) used[static_cast<std::size_t>(colour)] = true;
    EXPECT_GE(std::count(used.begin(), used.end(), true), 10) << option;
  }
}

// A photograph mapped without dithering falls into bands of one colour; however the segments are
// found, there are never more than one per run along the rows.
TEST_F(Import, APhotographNeedsNoMoreSegmentsThanItsRowRuns) {
  const SourceImage image = gradient(300, 200);
  write_file(dir_ / "photo.png", png_of(image));
  const Placement place{41 + (561 - 300) / 2, 1 + (243 - 200) / 2, 300, 200};
  const MappedPicture expected = map_colours(image, place, Dither::none);
  import_and_compare("photo.png", {}, expected);
  EXPECT_LE(record_count(drawing_), reference_runs(expected));
  EXPECT_EQ(row_run_count(expected), reference_runs(expected));
  EXPECT_NE(output_.find(std::to_string(record_count(drawing_)) + " segments (" +
                         std::to_string(reference_runs(expected)) + " as one per run"),
            std::string::npos)
      << output_;
}

// A white ring and a slanting line on black with smoothed edges: mapped as it is, the edges
// come out in greys; --colours 2 folds them into black and white, with fewer segments, never
// more than the row runs, drawn exactly.
SourceImage smoothed_drawing(int width, int height) {
  SourceImage image = blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double ring = 3.5 - std::abs(std::hypot(x - width / 2.0, y - height / 2.0) - 35);
      const double line = x >= 20 && x <= width - 20
                              ? 2.5 - std::abs((y - 10) - (x - 20) * 0.4) / std::hypot(1, 0.4)
                              : 0;
      const auto grey = static_cast<std::uint8_t>(255 * std::clamp(std::max(ring, line), 0.0, 1.0));
      set(image, x, y, {grey, grey, grey, 255});
    }
  }
  return image;
}

TEST_F(Import, ColoursFoldTheSmoothedEdgesOfALineDrawing) {
  const SourceImage image = smoothed_drawing(200, 100);
  write_file(dir_ / "ring.png", png_of(image));
  const Placement place{41 + (561 - 200) / 2, 1 + (243 - 100) / 2, 200, 100};
  const MappedPicture plain = map_colours(image, place, Dither::none);
  import_and_compare("ring.png", {}, plain);
  const std::size_t plain_segments = record_count(drawing_);
  EXPECT_LE(plain_segments, reference_runs(plain));
  EXPECT_EQ(output_.find("colours used: 0 black, 15 white\n"), std::string::npos) << output_;

  MappedPicture folded = plain;
  const std::size_t changed = fold_into_main_colours(folded, image, 2);
  EXPECT_GT(changed, 0u);
  for (const std::int8_t colour : folded.colours) EXPECT_TRUE(colour == 0 || colour == 15);
  import_and_compare("ring.png", {"--colours", "2"}, folded);
  EXPECT_LE(record_count(drawing_), reference_runs(folded));
  EXPECT_LT(record_count(drawing_), plain_segments);
  EXPECT_NE(output_.find("colours used: 0 black, 15 white\nfolded: " + std::to_string(changed) +
                         " pixels into the 2 main colours\n"),
            std::string::npos)
      << output_;
  // The main colours are those most pixels show; a dark pixel of an edge goes to black, a bright
  // one to white, by its own colour in the source.
  const std::vector<Rgba> sources = {
      {0, 0, 0, 255},       {0, 0, 0, 255},       {0, 0, 0, 255},
      {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
      {60, 60, 60, 255},    {200, 200, 200, 255}, {40, 40, 40, 255}};
  SourceImage row = blank(static_cast<int>(sources.size()), 1);
  for (std::size_t x = 0; x < sources.size(); ++x) set(row, static_cast<int>(x), 0, sources[x]);
  MappedPicture mapped{{0, 0, row.width, 1}, {0, 0, 0, 15, 15, 15, 8, 7, 8}};
  EXPECT_EQ(fold_into_main_colours(mapped, row, 2), 3u);
  EXPECT_EQ(mapped.colours, (std::vector<std::int8_t>{0, 0, 0, 15, 15, 15, 0, 15, 0}));
}

TEST_F(Import, ASourceLargerThanTheScreenIsScaledIntoTheCanvas) {
  const SourceImage image = gradient(1280, 960);
  write_file(dir_ / "big.png", png_of(image));
  // 1280 x 960 into 561 x 243: 243 / 960 of it, 324 x 243.
  const Placement place{41 + (561 - 324) / 2, 1, 324, 243};
  const MappedPicture expected =
      map_colours(resample(image, place.width, place.height, true), place, Dither::diffusion);
  import_and_compare("big.png", {"--dither"}, expected);
  EXPECT_NE(output_.find("at " + std::to_string(place.x) + ",1, 324x243"), std::string::npos)
      << output_;
  EXPECT_EQ(errors_, "");
}

TEST_F(Import, APictureReachingTheTextRowsIsWarnedAbout) {
  write_file(dir_ / "colours.png", png_of(sixteen_colours()));
  struct Case {
    const char* at;
    bool status_line, text_window;
  };
  const Case cases[] = {
      {"41,200", false, false},  // ends at y 239
      {"41,230", true, false},   // ends at y 269, in the status line
      {"41,250", true, true},    // rows 256 to 289
      {"41,400", false, true},
  };
  for (const Case& c : cases) {
    const RunResult run =
        run_author(dir_.path(), {"import", "colours.png", "out.gfx", "--at", c.at});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("status line") != std::string::npos, c.status_line) << c.at;
    EXPECT_EQ(run.errors.find("text window") != std::string::npos, c.text_window) << c.at;
  }
  // Off the screen is refused, and nothing is written.
  const RunResult off = run_author(
      dir_.path(), {"import", "colours.png", "off.gfx", "--at", "600,0", "--size", "96x40"});
  EXPECT_EQ(off.status, 1);
  EXPECT_NE(off.errors.find("does not lie on the 640 x 480 screen"), std::string::npos)
      << off.errors;
  EXPECT_FALSE(fs::exists(dir_ / "off.gfx"));
}

TEST_F(Import, MaxSegmentsWritesNothingAndOffersSimplify) {
  write_file(dir_ / "photo.png", png_of(gradient(200, 100)));
  write_file(dir_ / "out.gfx", "kept\r\n");
  const RunResult refused = run_author(
      dir_.path(), {"import", "photo.png", "out.gfx", "--dither", "--max-segments", "500"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("more than --max-segments 500"), std::string::npos)
      << refused.errors;
  EXPECT_NE(refused.errors.find("--simplify"), std::string::npos) << refused.errors;
  EXPECT_EQ(read_file(dir_ / "out.gfx"), "kept\r\n");
  const RunResult simplified = run_author(
      dir_.path(),
      {"import", "photo.png", "out.gfx", "--dither", "--max-segments", "2500", "--simplify"});
  ASSERT_EQ(simplified.status, 0) << simplified.errors;
  EXPECT_LE(record_count(read_file(dir_ / "out.gfx")), 2500u);
  EXPECT_NE(simplified.transcript.find("pixels merged"), std::string::npos)
      << simplified.transcript;
}

TEST_F(Import, MergingSmallAreasTakesTheNeighboursColour) {
  MappedPicture picture{{0, 0, 5, 3},
                        {4, 4, 4, 4, 4,  //
                         4, 2, 4, 9, 9,  //
                         4, 4, 4, 9, 9}};
  EXPECT_EQ(merge_small_areas(picture, 1), 1u);
  EXPECT_EQ(picture.colours[6], 4);
  EXPECT_EQ(picture.colours[8], 9);  // an area of 4 stays
  EXPECT_EQ(merge_small_areas(picture, 4), 4u);
  EXPECT_EQ(picture.colours[8], 4);
}

TEST_F(Import, DamagedSourcesAreRefusedAndNothingIsWritten) {
  const std::string png = png_of(sixteen_colours());
  write_file(dir_ / "cut.png", png.substr(0, png.size() / 2));
  write_file(dir_ / "noise.png", std::string("\x89PNG\r\n\x1a\n") + std::string(200, 'x'));
  write_file(dir_ / "cut.svg", std::string(line_art_svg).substr(0, 200));
  write_file(dir_ / "text.svg", "this is not an SVG");
  write_file(dir_ / "sizeless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><line/></svg>)");
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"cut.png", "not a readable PNG"}, {"noise.png", "not a readable PNG"},
      {"cut.svg", "not a readable SVG"}, {"text.svg", "not a readable SVG"},
      {"sizeless.svg", "give --size"},   {"missing.png", "cannot read missing.png"},
  };
  for (const Case& c : cases) {
    write_file(dir_ / "out.gfx", "kept\r\n");
    const RunResult run = run_author(dir_.path(), {"import", c.source, "out.gfx"});
    EXPECT_EQ(run.status, 1) << c.source;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.source << ": " << run.errors;
    EXPECT_EQ(read_file(dir_ / "out.gfx"), "kept\r\n") << c.source;
    EXPECT_FALSE(fs::exists(dir_ / "out.gfx.part")) << c.source;
  }
}

TEST_F(Import, UsageErrors) {
  write_file(dir_ / "colours.png", png_of(sixteen_colours()));
  const std::vector<std::vector<std::string>> cases = {
      {"import", "colours.png", "out.png"},
      {"import", "colours.bmp", "out.gfx"},
      {"import", "colours.png", "out.gfx", "--at", "10"},
      {"import", "colours.png", "out.gfx", "--size", "0x10"},
      {"import", "colours.png", "out.gfx", "--dither=floyd"},
      {"import", "colours.png"},
  };
  for (const auto& args : cases) {
    const RunResult run = run_author(dir_.path(), args);
    EXPECT_EQ(run.status, 2) << args.back() << run.errors;
    EXPECT_FALSE(fs::exists(dir_ / "out.gfx"));
  }
}

TEST_F(Import, PaletteListsTheSixteenColours) {
  const RunResult run = run_author(dir_.path(), {"import", "--palette"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(std::count(run.transcript.begin(), run.transcript.end(), '\n'), 16);
  for (const char* line : {" 0  #000000  black\n", " 6  #AA5500  brown\n",
                           " 8  #555555  dark grey\n", "15  #FFFFFF  white\n"}) {
    EXPECT_NE(run.transcript.find(line), std::string::npos) << line << run.transcript;
  }
}

// A white pixel at half transparency over the canvas's black is a grey; in line-art mode a row
// red, red, black, black, red, red keeps its black pixels: no red line is drawn across them.
TEST_F(Import, HalfTransparentWhiteIsGreyAndLineArtKeepsBlackBetweenItsColours) {
  SourceImage image = blank(6, 2);
  const int row[] = {12, 12, 0, 0, 12, 12};
  for (int x = 0; x < 6; ++x) set(image, x, 0, rgba_of(row[x]));
  for (int x = 0; x < 6; ++x) set(image, x, 1, {255, 255, 255, 128});
  write_file(dir_ / "row.png", png_of(image));
  MappedPicture expected{{100, 100, 6, 2}, {}};
  for (int x = 0; x < 6; ++x) expected.colours.push_back(static_cast<std::int8_t>(row[x]));
  for (int x = 0; x < 6; ++x) expected.colours.push_back(7);  // light grey, not white
  import_and_compare("row.png", {"--at", "100,100"}, expected);
  const MappedPicture mapped = map_colours(image, {100, 100, 6, 2}, Dither::none);
  EXPECT_EQ(mapped.at(100, 101), 7);
}

// A PNG of width x height one-bit pixels, all black, deflated a row at a time so that even a
// picture far past the pixel limit costs the test little.
std::string black_png(std::uint32_t width, std::uint32_t height) {
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
      out += static_cast<char>((data.size() >> shift) & 0xff);
    }
    const std::string body = type + data;
    out += body;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xff);
    return out;
  };
  std::string header;
  for (std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      header += static_cast<char>((value >> shift) & 0xff);
  }
  header += std::string("\1\0\0\0\0", 5);  // 1 bit, greyscale
  z_stream stream{};
  deflateInit(&stream, 9);
  const std::string line(1 + (width + 7) / 8, '\0');
  std::string deflated;
  char buffer[1 << 16];
  for (std::uint32_t y = 0; y <= height; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(line.data()));
    stream.avail_in = y < height ? static_cast<uInt>(line.size()) : 0;
    const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      deflated.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", "");
}

// The bytes compressed as gzip does (as an .svgz is), size copies of filler after them.
std::string gzipped(const std::string& bytes, std::size_t filler_size = 0, char filler = ' ') {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string packed;
  const std::string fill(1 << 16, filler);
  char buffer[1 << 16];
  auto feed = [&](const char* data, std::size_t size, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      packed.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  feed(bytes.data(), bytes.size(), Z_NO_FLUSH);
  for (std::size_t left = filler_size; left > 0;) {
    const std::size_t part = std::min(left, fill.size());
    feed(fill.data(), part, Z_NO_FLUSH);
    left -= part;
  }
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  return packed;
}

std::string base64_of(const std::string& bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= (bytes.size() - i) ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

std::string svg_embedding(const std::string& png, const std::string& size = "100") {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
         R"(width=")" +
         size + R"(" height=")" + size +
         R"("><image width="100" height="100" xlink:href="data:image/png;base64,)" +
         base64_of(png) + R"("/></svg>)";
}

// SVGs that would take the author's machine: each is refused with a plain message and status 1,
// nothing written, in little memory and time; an SVG whose own size is past the pixel limit is
// scaled to fit and imported.
TEST_F(Import, HostileSvgsAreBoundedByWhatTheyDraw) {
  const std::string bomb = black_png(10000, 10000);  // 100 million pixels, 400 MB decoded
  ASSERT_TRUE(decode_png(bomb).error.find("more than can be imported") != std::string::npos);
  // An SVG holding the bomb inside an SVG it embeds.
  const std::string inner = svg_embedding(bomb);
  const std::string nested =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50"><image width="50" )"
      R"(height="50" href="data:image/svg+xml;base64,)" +
      base64_of(inner) + R"("/></svg>)";
  struct Case {
    const char* name;
    std::string svg;
    std::vector<std::string> extra;
    std::string message;
  };
  const Case cases[] = {
      {"embedded",
       svg_embedding(bomb),
       {},
       "the SVG is not drawn: it embeds an image of 10000 x 10000 pixels, more than can be "
       "imported"},
      {"nested", nested, {}, "the SVG is not drawn: it embeds an image of 10000 x 10000 pixels"},
      {"behind_an_entity",
       R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY d "data:image/png;base64,">]>)"
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><image width="100" )"
       R"(height="100" href="&d;)" +
           base64_of(bomb) + R"("/></svg>)",
       {},
       "the SVG is not drawn: it embeds an image of 10000 x 10000 pixels"},
      {"compressed",
       gzipped(svg_embedding(bomb)),
       {},
       "the SVG is not drawn: it embeds an image of 10000 x 10000 pixels"},
      {"compressed_past_the_limit",
       gzipped(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)",
               unpacked_svg_limit + 1),
       {},
       "the SVG unpacks to more than 64 MiB"},
      {"turbulence",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><filter id="f">)"
       R"(<feTurbulence baseFrequency="0.05" numOctaves="1000000"/></filter>)"
       R"svg(<rect width="200" height="100" filter="url(#f)"/></svg>)svg",
       {"--time-limit", "1"},
       "the SVG takes longer than 1 seconds to draw"},
      {"huge_view_box",
       R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1e30 1e30"><rect width="1e29" )"
       R"(height="1e29" fill="red"/></svg>)",
       {},
       "the SVG's size of 1e+30 x 1e+30 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_ / "hostile.svg", c.svg);
    std::vector<std::string> args = {"import", "hostile.svg", "out.gfx"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult run = run_author(dir_.path(), args, {}, 30);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("kovarn-author import: hostile.svg: " + c.message), std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(dir_ / "out.gfx"));
  }
  // No run decoded the bomb: every kovarn-author run so far stayed far below its 400 MB.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  if (!kovarn::testing::sanitized_memory) {
    EXPECT_LT(children.ru_maxrss, 300 * 1024) << "KB";
  }

  // Declared far past the pixel limit, drawn at the size it is placed at.
  write_file(dir_ / "large.svg",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">)"
             R"(<rect width="20000" height="20000" fill="#FF5555"/></svg>)");
  const RunResult large = run_author(dir_.path(), {"import", "large.svg", "out.gfx"});
  EXPECT_EQ(large.status, 0) << large.errors;
  EXPECT_NE(large.transcript.find("243x243"), std::string::npos) << large.transcript;
}

// Every grey maps to one of the four greys, never to a colour, darker greys never to a lighter
// grey than lighter ones; the mid grey (128, 128, 128) to light grey.
TEST(ImportColours, EveryGreyMapsToAGrey) {
  const std::vector<int> greys_by_lightness = {0, 8, 7, 15};
  std::size_t previous = 0;
  for (int level = 0; level <= 255; ++level) {
    const auto grey = static_cast<std::uint8_t>(level);
    const int colour = nearest_colour(grey, grey, grey);
    const auto rank = static_cast<std::size_t>(
        std::find(greys_by_lightness.begin(), greys_by_lightness.end(), colour) -
        greys_by_lightness.begin());
    ASSERT_LT(rank, greys_by_lightness.size()) << level << " maps to " << colour;
    EXPECT_GE(rank, previous) << level;
    previous = rank;
  }
  EXPECT_EQ(nearest_colour(128, 128, 128), 7);
  EXPECT_EQ(nearest_colour(100, 100, 100), 8);
  EXPECT_EQ(nearest_colour(150, 150, 150), 7);
}

TEST(ImportColours, NearestInOklab) {
  // Every palette colour is its own nearest; a few colours between them.
  for (int c = 0; c < 16; ++c) {
    const Rgba p = rgba_of(c);
    EXPECT_EQ(nearest_colour(p.r, p.g, p.b), c);
  }
  EXPECT_EQ(nearest_colour(0xFF, 0x80, 0x00), 12);  // orange: light red rather than brown
  EXPECT_EQ(nearest_colour(0x10, 0x10, 0x10), 0);
  EXPECT_EQ(nearest_colour(0xC0, 0xC0, 0xC0), 7);
}

}  // namespace
}  // namespace kovarn::author
