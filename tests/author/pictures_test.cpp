// render and pictures draw exactly what kovarn shows: their pixels against kovarn-run --png of
// the same picture (shown as the welcome picture), and the SVG's lines against the records.
#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "author/pictures/pictures.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::run_kovarn;
using kovarn::testing::RunResult;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB a pixel
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

Image read_png(const fs::path& path) {
  const std::string bytes = read_file(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    out.rgb.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return out;
}

// The screen kovarn-run shows at start-up with the drawing as its welcome picture.
Image kovarn_shows(const TempDir& dir, const std::string& drawing) {
  write_file(dir / "welcome2.gfx", drawing);
  const RunResult run = run_kovarn(dir.path(), "", {"--png", "kovarn.png"});
  EXPECT_EQ(run.status, 3) << run.errors;
  return read_png(dir / "kovarn.png");
}

// Records inside the canvas, over its frame and the text window below, off the screen, a
// fraction, a colour past 15, a comma and an empty line.
const std::string awkward =
    "300 120 041 001 015\r\n100 050 540 050 7.5\r\n020 010 620 010 012\r\n"
    "100 300 600 300 012\r\n700 100 300 200 016\r\n300 120,041 001 015\r\n\r\n"
    "41 1 600 243 14\r\n";

TEST(Render, PngHasThePixelsKovarnShows) {
  for (const std::string& drawing :
       {read_file(source_dir() / "tests/games/author_cove/cove/gfx/gold.gfx"), awkward}) {
    TempDir dir;
    const Image shown = kovarn_shows(dir, drawing);
    const RunResult render = run_author(dir.path(), {"render", "welcome2.gfx", "render.png"});
    ASSERT_EQ(render.status, 0) << render.errors;
    const Image rendered = read_png(dir / "render.png");
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(rendered.width, 640);
    ASSERT_EQ(rendered.height, 480);
    // Rows 17 and 18 hold kovarn's banner and prompt; everything else must be the same.
    int different = 0;
    for (int y = 0; y < 480; ++y) {
      if (y >= 256 && y < 288) continue;
      for (int x = 0; x < 640; ++x) different += shown.at(x, y) != rendered.at(x, y);
    }
    EXPECT_EQ(different, 0);
    // The segment below the canvas is drawn over the text window, as kovarn draws it.
    if (drawing == awkward) {
      EXPECT_EQ(rendered.at(300, 300), 0xFF5555u);
    }
  }
}

TEST(Render, SvgHasOneLinePerRecordInItsColour) {
  TempDir dir;
  write_file(dir / "pic.gfx",
             "300 120 041 001 015\r\n100 050 540 050 7.5\r\n041 200 600 200 001\r\n");
  const RunResult render = run_author(dir.path(), {"render", "pic.gfx", "pic.svg"});
  ASSERT_EQ(render.status, 0) << render.errors;
  const std::string svg = read_file(dir / "pic.svg");
  std::size_t lines = 0;
  for (std::size_t at = svg.find("<line "); at != std::string::npos;
       at = svg.find("<line ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u);
  EXPECT_NE(svg.find("<line x1=\"300.5\" y1=\"120.5\" x2=\"41.5\" y2=\"1.5\" stroke=\"#FFFFFF\""),
            std::string::npos);
  EXPECT_NE(svg.find("x2=\"540.5\" y2=\"50.5\" stroke=\"#555555\""), std::string::npos);  // 7.5: 8
  EXPECT_NE(svg.find("stroke=\"#0000AA\""), std::string::npos);
  EXPECT_EQ(run_author(dir.path(), {"render", "pic.gfx", "pic.bmp"}).status, 2);
  EXPECT_EQ(run_author(dir.path(), {"render", "none.gfx", "pic.png"}).status, 1);
}

// Each tile of the contact sheet is the canvas kovarn shows for that picture, frame included.
TEST(Pictures, SheetTilesAreTheCanvasKovarnShows) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  const RunResult sheet = run_author(dir.path(), {"pictures", "cove", "sheet.png"});
  ASSERT_EQ(sheet.status, 0) << sheet.errors;
  const Image image = read_png(dir / "sheet.png");
  std::vector<SheetTile> tiles;
  const Raster raster = contact_sheet({{"beach", dir / "cove/gfx/beach.gfx"},
                                       {"cave", dir / "cove/gfx/cave.gfx"},
                                       {"gold", dir / "cove/gfx/gold.gfx"}},
                                      &tiles);
  ASSERT_EQ(image.width, raster.width);
  ASSERT_EQ(image.height, raster.height);
  ASSERT_EQ(tiles.size(), 3u);
  for (const SheetTile& tile : tiles) {
    TempDir run;
    const Image shown = kovarn_shows(run, read_file(dir / ("cove/gfx/" + tile.name + ".gfx")));
    int different = 0;
    for (int y = 0; y <= 244; ++y) {
      for (int x = 40; x <= 602; ++x) {
        different += shown.at(x, y) != image.at(tile.x + x - 40, tile.y + y);
      }
    }
    EXPECT_EQ(different, 0) << tile.name;
    // The label below the tile has white pixels.
    bool label = false;
    for (int x = tile.x; x < tile.x + 80 && !label; ++x) {
      for (int y = tile.y + 247; y < tile.y + 263; ++y) label = label || image.at(x, y) == 0xFFFFFF;
    }
    EXPECT_TRUE(label) << tile.name;
  }
}

}  // namespace
}  // namespace kovarn::author
