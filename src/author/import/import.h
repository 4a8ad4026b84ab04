// Pictures from PNG and SVG files: the source decoded to RGBA pixels at the size it is placed
// at, every pixel mapped to the nearest of the 16 colours in OKLab (or dithered), and the mapped
// pixels turned into few segments whose records kovarn draws exactly as those pixels. Transparent
// pixels draw nothing, and pixels that already show their colour on the cleared canvas (black
// inside it, white on its frame) need no segment.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn::author {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct SourceImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row by row, not premultiplied
};

// A decoded source, or the reason it could not be read.
struct Decoded {
  std::optional<SourceImage> image;
  std::string error;
};

// Sources of more pixels than this are refused rather than decoded: a PNG, an image an SVG
// embeds, and the size an SVG is drawn at.
inline constexpr std::uint64_t pixel_limit = 64u * 1024u * 1024u;

// "the picture is W x H pixels, more than can be imported".
std::string too_large(std::uint64_t width, std::uint64_t height);

// The PNG's pixels at its own size.
Decoded decode_png(std::string_view bytes);

// The SVG's own size in pixels (its width and height, or its view box), or the reason it cannot
// be read.
struct SvgSize {
  std::optional<std::pair<int, int>> size;
  std::string error;
};
SvgSize svg_size(std::string_view bytes);

// The most an SVG is read to: one compressed with gzip (an .svgz, which librsvg reads too) is
// unpacked here first, and refused when it unpacks to more.
inline constexpr std::size_t unpacked_svg_limit = 64u * 1024u * 1024u;

// The SVG's text: gzip-compressed bytes unpacked, others as they are; nullopt when the text
// would be longer than unpacked_svg_limit.
std::optional<std::string> unpacked_svg(std::string_view bytes);

// "the SVG unpacks to more than 64 MiB", or another subject than "the SVG".
std::string unpacked_too_large(std::string_view what = "the SVG");

// The largest side an SVG's own size may give: it only gives the picture's proportions, the
// picture is drawn at the size it is placed at.
inline constexpr double largest_svg_side = 1'000'000;

// The memory drawing one SVG may take, and the seconds it may take by default.
inline constexpr rlim_t svg_memory_limit = rlim_t{2} << 30;
inline constexpr int svg_seconds = 20;

// The SVG drawn to exactly width x height pixels; crisp draws its edges and text without
// anti-aliasing, so that line art keeps its pure colours. Drawn in a child process stopped after
// seconds and held to svg_memory_limit (unless built with the address sanitizer, which cannot
// run under one), so that no SVG can take the author's machine; what it embeds is judged first.
Decoded render_svg(std::string_view bytes, int width, int height, bool crisp,
                   int seconds = svg_seconds);

// The same in this process, without a deadline (for the fuzz target): the embedded images
// judged, then drawn.
Decoded render_svg_unbounded(std::string_view bytes, int width, int height, bool crisp);

// Why the SVG (unpacked) must not be drawn because of an image it embeds as a data: URL (itself,
// or within an SVG it embeds, which may be gzip-compressed too) of more than pixel_limit pixels;
// empty when none is.
std::string svg_embeds_too_large(std::string_view bytes);

// Where the picture goes on the screen.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};

// The area a picture fills unless told otherwise: the inside of the canvas frame, which showing
// a picture clears.
Placement picture_area();

// The placement of a source of its own size: `size` when given, else the source scaled to fit the
// picture area (or the screen from `at` on) with its proportions kept, a source that fits already
// left at its own size unless `scale_up`; at `at` when given, else centred in the picture area.
// nullopt, with the reason, when the placed picture would not lie on the screen.
struct PlacementResult {
  std::optional<Placement> placement;
  std::string error;
};
PlacementResult place_picture(int source_width, int source_height,
                              std::optional<std::pair<int, int>> at,
                              std::optional<std::pair<int, int>> size, bool scale_up);

// The source resampled to width x height: the nearest source pixel, or with smooth the average
// of the source pixels each new pixel covers (weighted by their opacity).
SourceImage resample(const SourceImage& source, int width, int height, bool smooth);

enum class Dither { none, ordered, diffusion };

inline constexpr std::int8_t transparent = -1;

// The picture as colour numbers, transparent where the source is fully transparent.
struct MappedPicture {
  Placement place;
  std::vector<std::int8_t> colours;     // place.width x place.height, row by row
  std::int8_t at(int x, int y) const {  // screen coordinates inside the placement
    return colours[static_cast<std::size_t>(y - place.y) * static_cast<std::size_t>(place.width) +
                   static_cast<std::size_t>(x - place.x)];
  }
};

// Every pixel to its nearest colour in OKLab, or dithered; a partly transparent pixel is taken
// as mixed with the black of the cleared canvas.
MappedPicture map_colours(const SourceImage& image, const Placement& place, Dither dither);

// The nearest of the 16 colours to an opaque sRGB colour, in OKLab.
int nearest_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Merges every 4-connected area of one colour of at most max_pixels pixels into the colour its
// neighbours show most; returns how many pixels changed.
std::size_t merge_small_areas(MappedPicture& picture, std::size_t max_pixels);

// Keeps the `keep` colours that most of the picture's opaque pixels show and maps every other
// pixel to the nearest of them in OKLab, from its colour in image (of the picture's size) over
// black: the smoothed edges of a line drawing go back to its lines' colours. Returns how many
// pixels changed.
std::size_t fold_into_main_colours(MappedPicture& picture, const SourceImage& image, int keep);

struct PictureSegment {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, colour = 0;
};

// The colour a pixel shows after the canvas is cleared and framed, or transparent where
// showing a picture leaves the pixel as it was (outside the canvas).
std::int8_t cleared_canvas_colour(int x, int y);

// Segments that draw every opaque pixel the cleared canvas does not already show, and no other
// pixel in another colour than its own once all are drawn in their order: runs along rows and
// columns, and straight lines of one colour where the runs make a staircase. With line_art, a
// line may pass over a few pixels of lines that cross it, drawn over it afterwards. Never more
// than one segment per run along the rows: those runs are the result when they are fewer.
std::vector<PictureSegment> picture_segments(const MappedPicture& picture, bool line_art = true);

// One segment per run of one colour along each row: the simple count that picture_segments
// never goes above (it gives these runs when they are fewer).
std::size_t row_run_count(const MappedPicture& picture);

// The segments as a drawing file: one record a segment, each ended by CR LF.
std::string drawing_text(const std::vector<PictureSegment>& segments);

// "black", "light grey" and so on, for colours 0 to 15.
std::string colour_name(int colour);

// The 16 colours as lines "NN  #RRGGBB  name".
std::string palette_listing();

}  // namespace kovarn::author
