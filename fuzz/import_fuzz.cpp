// libFuzzer target: kovarn-author import over arbitrary sources. The first byte chooses the kind
// (even: PNG, odd: SVG) and whether the picture is dithered; the rest is the source. A PNG is
// decoded, an SVG sized and drawn here (without the child process and deadline of the command,
// so that the fuzzer sees its branches) at a small size, then the picture is mapped to the 16
// colours and turned into segments. Every segment must lie on the screen in one of the colours.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "author/import/import.h"

namespace {

using namespace kovarn::author;

// Small, so that a filter the command would stop at its deadline costs the fuzzer little.
constexpr int largest_side = 32;

void check_segments(const SourceImage& image, const Placement& place, Dither dither) {
  MappedPicture picture = map_colours(image, place, dither);
  for (const PictureSegment& s : picture_segments(picture, dither == Dither::none)) {
    const bool on_screen = std::min({s.x1, s.y1, s.x2, s.y2}) >= 0 && std::max(s.x1, s.x2) < 640 &&
                           std::max(s.y1, s.y2) < 480;
    if (!on_screen || s.colour < 0 || s.colour > 15) std::abort();
  }
  merge_small_areas(picture, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool svg = (data[0] & 1) != 0;
  const Dither dither = (data[0] & 2) != 0 ? Dither::diffusion : Dither::none;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  SourceImage image;
  if (svg) {
    const SvgSize own = svg_size(bytes);
    if (!own.size) return 0;
    const int width = std::clamp(own.size->first, 1, largest_side);
    const int height = std::clamp(own.size->second, 1, largest_side);
    Decoded drawn = render_svg_unbounded(bytes, width, height, dither == Dither::none);
    if (!drawn.image) return 0;
    image = std::move(*drawn.image);
  } else {
    Decoded decoded = decode_png(bytes);
    if (!decoded.image) return 0;
    image = std::move(*decoded.image);
  }
  const PlacementResult place =
      place_picture(image.width, image.height, std::nullopt, std::nullopt, false);
  if (!place.placement) return 0;
  const SourceImage placed =
      resample(image, place.placement->width, place.placement->height, dither != Dither::none);
  check_segments(placed, *place.placement, dither);
  return 0;
}
