// Drawing pictures into a screen of their own, and the SVG and contact sheet made from them.
#include "author/pictures/pictures.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/font.h"
#include "console/host.h"
#include "drawing/drawing.h"
#include "files/script_file.h"
#include "text/text.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Drawing a picture never looks at the keyboard: the console it draws on needs a host only to
// exist.
class NoKeys : public Host {
 public:
  void show(const Screen&) override {}
  std::string poll_key() override { return {}; }
  void wait_key() override {}
  // Answers at once with a carriage return, so a read on this host would not block.
  std::string read_key() override { return "\r"; }
  void beep() override {}
};

constexpr int canvas_width = canvas_right - canvas_left + 1;  // the frame included
// Both edges are pixels of the canvas, so the span needs the + 1; contact_sheet copies exactly
// this many rows for a tile.
constexpr int canvas_height = canvas_bottom - canvas_top + 1;
constexpr int gap = 8;
// The strip under each canvas that holds its name; the text starts 2 pixels into it.
constexpr int label_height = 20;
constexpr int per_row = 3;
constexpr std::uint8_t label_colour = 15;

// The value indexes the palette directly, so it must already be a palette index; picture_svg
// passes it through drawn_colour first, which yields 0 to 15.
std::string hex_colour(std::int64_t colour) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const std::uint32_t rgb = Screen::palette[static_cast<std::size_t>(colour)];
  std::string text = "#";
  // Takes six hex digits from the top nibble down, so leading zeros stay: 0x00AA00 gives #00AA00.
  for (int shift = 20; shift >= 0; shift -= 4) text += digits[(rgb >> shift) & 0xF];
  return text;
}

// The colour a segment's value draws in, as the console takes it: -1 the foreground (15), any
// other value by its low eight bits, 16 to 255 as 15.
std::int64_t drawn_colour(std::int64_t colour) {
  if (colour == Screen::foreground) return 15;
  // 258 keeps its low byte 2 and draws as 2; 300 becomes 44 and so draws as 15.
  const std::int64_t low = colour & 0xFF;
  return low > 15 ? 15 : low;
}

// A pixel coordinate as the console rounds it, at the pixel's centre.
std::string centre(double value) {
  // SVG coordinates run between pixels, so pixel 41 has its centre at 41.5, and a line one unit
  // wide through that point covers just that pixel.
  const double rounded = round_half_even(value);
  std::string text = number_text(rounded + 0.5);
  // A leading space in the number's text would end up inside the SVG attribute.
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Sets pixels without testing them against the sheet's size, so the caller must leave space for a
// row of cells at y. Only set bits are drawn; the rest keeps the background.
void draw_label(Raster& sheet, int x, int y, const std::string& text) {
  // A name longer than the canvas is wide is cut here, which keeps it out of the next tile.
  const int room = canvas_width / Screen::cell_width;
  for (int i = 0; i < static_cast<int>(text.size()) && i < room; ++i) {
    const auto& glyph = font_glyphs[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
    for (int row = 0; row < Screen::cell_height; ++row) {
      for (int bit = 0; bit < Screen::cell_width; ++bit) {
        // The highest bit of a glyph row is its leftmost pixel.
        if ((glyph[static_cast<std::size_t>(row)] & (0x80 >> bit)) == 0) continue;
        const int px = x + i * Screen::cell_width + bit, py = y + row;
        sheet.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(sheet.width) +
                     static_cast<std::size_t>(px)] = label_colour;
      }
    }
  }
}

}  // namespace

// Draws with the game's own draw_picture on a fresh console, which takes a folder and a name
// without extension: cave/gfx/start.gfx is passed as cave/gfx and start.
std::unique_ptr<Screen> picture_screen(const fs::path& drawing) {
  fs::path stem = drawing;
  stem.replace_extension();
  // Opened only to tell a missing or unreadable file from an empty picture; the opened file is not
  // used further.
  if (!ScriptFile::open(drawing)) return nullptr;
  NoKeys host;
  auto console = std::make_unique<Console>(host);
  draw_picture(*console, stem.parent_path(), stem.filename().string());
  // The console and its host end with this function, so the caller gets a copy of the screen.
  return std::make_unique<Screen>(console->screen());
}

std::optional<std::string> picture_svg(const fs::path& drawing) {
  std::optional<ScriptFile> file = ScriptFile::open(drawing);
  if (!file) return std::nullopt;
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" viewBox=\"0 0 640 "
      "480\" shape-rendering=\"crispEdges\">\n"
      "<rect width=\"640\" height=\"480\" fill=\"#000000\"/>\n";
  // The width is right minus left, without the + 1 of canvas_width: the outline runs from the
  // centre of the first pixel to the centre of the last, and its stroke fills both.
  svg += "<rect x=\"" + centre(canvas_left) + "\" y=\"" + centre(canvas_top) + "\" width=\"" +
         std::to_string(canvas_right - canvas_left) + "\" height=\"" +
         std::to_string(canvas_bottom - canvas_top) +
         "\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"1\"/>\n";
  std::string record;
  // Ends at the end of the file or at the first record that cannot be read; the lines made so far
  // are kept.
  while (!file->at_end() && read_field(*file, record)) {
    const Segment s = parse_segment_record(record);
    // The square cap adds half a pixel at each end, so both end pixels are filled and a segment of
    // a single point still shows.
    svg += "<line x1=\"" + centre(s.x1) + "\" y1=\"" + centre(s.y1) + "\" x2=\"" + centre(s.x2) +
           "\" y2=\"" + centre(s.y2) + "\" stroke=\"" + hex_colour(drawn_colour(s.colour)) +
           "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

Raster contact_sheet(const std::vector<std::pair<std::string, fs::path>>& drawings,
                     std::vector<SheetTile>* tiles) {
  const int count = static_cast<int>(drawings.size());
  // Fewer than three drawings give a narrower sheet, and none at all still gives one empty tile.
  // Seven give 3 columns and (7 + 2) / 3 = 3 rows.
  const int columns = std::clamp(count, 1, per_row);
  const int rows = std::max(1, (count + per_row - 1) / per_row);
  Raster sheet;
  sheet.width = columns * canvas_width + (columns + 1) * gap;
  sheet.height = rows * (canvas_height + label_height) + (rows + 1) * gap;
  sheet.pixels.assign(
      static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height), 0);
  for (int i = 0; i < count; ++i) {
    const auto& [name, file] = drawings[static_cast<std::size_t>(i)];
    // Drawing 4, counted from 0, falls in column 1 and row 1, one canvas and one gap in from the
    // left margin.
    const int x = gap + (i % per_row) * (canvas_width + gap);
    const int y = gap + (i / per_row) * (canvas_height + label_height + gap);
    // Recorded before the drawing is opened, so tiles has one entry per drawing in the same order.
    // A drawing that cannot be opened leaves its canvas at colour 0 but keeps its label.
    if (tiles) tiles->push_back({name, x, y});
    if (std::unique_ptr<Screen> screen = picture_screen(file)) {
      for (int row = 0; row < canvas_height; ++row) {
        for (int column = 0; column < canvas_width; ++column) {
          sheet.pixels[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(sheet.width) +
                       static_cast<std::size_t>(x + column)] =
              screen->pixel(canvas_left + column, canvas_top + row);
        }
      }
    }
    draw_label(sheet, x, y + canvas_height + 2, name);
  }
  return sheet;
}

}  // namespace kovarn::author
