// The 8 x 16 text font: one glyph per byte, code page 437, taken at build time from GNU Unifont.
// Each glyph is 16 rows of 8 pixels, the most significant bit leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace kovarn {

extern const std::array<std::array<std::uint8_t, 16>, 256> font_glyphs;

}  // namespace kovarn
