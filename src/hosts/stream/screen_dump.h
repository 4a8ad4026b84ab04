// The final screen of a kovarn-run, written for tests and tools to read: as text (the cells and
// their colours) or as the 640 x 480 raster in a palette PNG. Both files are replaced whole or
// not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kovarn {

class Screen;

// 30 lines of the 80 cells' characters, then 30 lines of 80 lowercase hex digits giving each
// cell's colour; every line ends with LF.
std::string screen_dump_text(const Screen& screen);
// The raster as a PNG file of 640 x 480 pixels, 4 bits each, in the standard palette; empty
// if libpng fails.
std::string png_bytes(const Screen& screen);
// Any raster of width x height colour indices, row by row, as such a PNG.
std::string png_bytes(int width, int height, const std::uint8_t* pixels);

// Write those to path; false when the file cannot be written.
bool write_screen_dump(const Screen& screen, const std::filesystem::path& path);
bool write_png(const Screen& screen, const std::filesystem::path& path);

}  // namespace kovarn
