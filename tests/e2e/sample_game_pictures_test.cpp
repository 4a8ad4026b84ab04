// The sample game's pictures that follow the play: the tin of matches on the cottage's
// mantelpiece until it is taken, through kovarn-run's final raster.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn {
namespace {

using kovarn::testing::read_file;
using kovarn::testing::run_kovarn;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;

// The colour (0xRRGGBB) of pixel (x, y) of a 640 x 480 PNG file; 0xFFFFFFFF when unreadable.
std::uint32_t png_pixel(const std::filesystem::path& path, int x, int y) {
  const std::string bytes = read_file(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0xFFFFFFFF;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0xFFFFFFFF;
  const std::size_t at = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
  return std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
}

TEST(SampleGamePictures, TheTinOfMatchesLeavesTheMantelpieceWhenTaken) {
  constexpr std::uint32_t tin_red = 0xAA0000;
  constexpr int tin_x = 237, tin_y = 53;
  struct Case {
    std::string commands;
    bool tin_shown;
  };
  const Case cases[] = {
      {"west\r", true},
      {"west\rtake matches\r", false},
      {"west\rtake matches\rtake tin\r", false},
      {"west\rtake matches\reast\rwest\r", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::copy(source_dir() / "games", dir.path(),
                          std::filesystem::copy_options::recursive);
    const auto run =
        run_kovarn(dir.path(), "lighthouse\r\r\r\r" + c.commands + "quit\r", {"--png", "end.png"});
    ASSERT_EQ(run.status, 0) << c.commands;
    ASSERT_NE(run.transcript.find("Keeper's Cottage"), std::string::npos) << c.commands;
    EXPECT_EQ(png_pixel(dir / "end.png", tin_x, tin_y) == tin_red, c.tin_shown) << c.commands;
  }
}

}  // namespace
}  // namespace kovarn
