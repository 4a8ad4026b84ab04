// Screen dumps: the text layer with its colours, and the raster as a PNG through libpng.
#include "hosts/stream/screen_dump.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "files/file_writes.h"

namespace kovarn {

namespace {

// libpng calls this for each piece of output it produces. The string arrives through the io
// pointer that encode_png registers, and appending keeps the pieces in file order.
void png_append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Encodes a raster of colour indices into out. libpng reports an error by jumping back to the
// setjmp below, so nothing here owns anything beyond libpng's own state.
bool encode_png(int width, int height, const std::uint8_t* pixels, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // When either struct could not be created, the short circuit keeps setjmp from touching a null
  // png. A later libpng error lands here a second time, with setjmp returning nonzero, and takes
  // the same cleanup path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, png_append, nullptr);
  // The 4 is the bit depth, which allows at most 16 palette entries and sets the packing of the
  // rows below.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, Screen::palette.size()> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    std::uint32_t rgb = Screen::palette[i];
    // Each cast keeps the low eight bits, so 0xAA5500 splits into AA, 55 and 00.
    colours[i] = png_color{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                           static_cast<png_byte>(rgb)};
  }
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  // Two pixels to a byte, the left one in the high four bits.
  std::vector<png_byte> row(static_cast<std::size_t>(width + 1) / 2);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* line = pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; x += 2) {
      // An odd width leaves the last byte half used, padded with 0: pixels 1, 2, 15 become 0x12,
      // 0xF0. The masks stop an index above 15 from spilling into its neighbour.
      const int right = x + 1 < width ? line[x + 1] & 0x0F : 0;
      row[static_cast<std::size_t>(x / 2)] = static_cast<png_byte>((line[x] & 0x0F) << 4 | right);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool replace_with(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::path scratch = path;
  // Appended rather than swapped for the extension, so a.png and a.txt get different scratch
  // files.
  scratch += ".part";
  return static_cast<bool>(replace_file(path, scratch, content));
}

}  // namespace

std::string screen_dump_text(const Screen& screen) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * Screen::rows * (Screen::columns + 1));
  for (int row = 1; row <= Screen::rows; ++row) {
    text += screen.row_text(row);
    text += '\n';
  }
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int column = 1; column <= Screen::columns; ++column) {
      // One digit per cell, in the same layout as the text block above; only the low four bits
      // count, so 0x1E gives e.
      text += hex[screen.cell(row, column).colour & 0x0F];
    }
    text += '\n';
  }
  return text;
}

std::string png_bytes(const Screen& screen) {
  return png_bytes(Screen::width, Screen::height, screen.pixels().data());
}

std::string png_bytes(int width, int height, const std::uint8_t* pixels) {
  std::string out;
  // An error midway leaves partial output in the string; clearing it makes empty the sign of
  // failure.
  if (!encode_png(width, height, pixels, out)) out.clear();
  return out;
}

bool write_screen_dump(const Screen& screen, const std::filesystem::path& path) {
  return replace_with(path, screen_dump_text(screen));
}

bool write_png(const Screen& screen, const std::filesystem::path& path) {
  std::string bytes = png_bytes(screen);
  // After a failed encoding nothing is written, so a file already at path stays as it was.
  return !bytes.empty() && replace_with(path, bytes);
}

}  // namespace kovarn
