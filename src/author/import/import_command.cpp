// kovarn-author import SOURCE OUT.gfx: a PNG or SVG made into a drawing file, and --palette.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "author/import/import.h"
#include "author/model/commands.h"
#include "console/screen.h"
#include "files/file_writes.h"
#include "files/whole_file.h"
#include "interpreter/play_screen.h"
#include "text/text.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Sources larger than this are not read.
constexpr std::uintmax_t source_size_limit = 64u * 1024u * 1024u;

// Filled by the command line parser through the references bound in add_import_command and read by
// run_import afterwards. The text options stay strings, empty meaning not given, so that
// run_import checks their form itself and answers a bad one with its own message.
struct ImportOptions {
  std::string source;
  std::string out;
  std::string at;
  std::string size;
  std::string dither;
  bool palette = false;
  std::size_t max_segments = 0;  // 0: no limit
  bool simplify = false;
};

constexpr const char* name = "kovarn-author import: ";

// "A<sep>B" of two whole numbers, such as "40,10" or "320x200".
std::optional<std::pair<int, int>> number_pair(const std::string& text, char separator) {
  // The split is at the first separator and the second number must reach the end of the text, so
  // "1,2,3" is refused: parsing after the first comma stops at the second.
  const std::size_t split = text.find(separator);
  if (split == std::string::npos) return std::nullopt;
  int a = 0, b = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars skips no blanks and takes no plus sign, so "40, 10" is refused, while a minus
  // passes: "-5,10" gives -5 and 10. A number too large for int comes back as an error.
  auto first = std::from_chars(begin, begin + split, a);
  auto second = std::from_chars(begin + split + 1, end, b);
  // Both end pointers are compared because from_chars succeeds on a leading number alone:
  // "40px,10" would otherwise read as 40 and 10.
  if (first.ec != std::errc{} || first.ptr != begin + split || second.ec != std::errc{} ||
      second.ptr != end) {
    return std::nullopt;
  }
  return std::pair(a, b);
}

// Text rows count from 1, so row 1 starts at y 0 and row 3 at twice the cell height.
int pixel_row(int text_row) {
  return (text_row - 1) * Screen::cell_height;
}

// Says where the picture reaches past the canvas into what the interpreter prints.
void warn_about_text_rows(const Placement& place) {
  // The last row the picture covers, itself included: y 10 and height 5 give 14.
  const int bottom = place.y + place.height - 1;
  const int status_top = pixel_row(status_row), text_top = pixel_row(text_top_row);
  // The status line ends just above text_top, so a picture starting at text_top or lower misses
  // it. A tall picture can get both warnings.
  if (bottom >= status_top && place.y < text_top) {
    std::cerr << name << "warning: the picture reaches into the status line (y " << status_top
              << " to " << text_top - 1 << "), which kovarn prints the room title and score over\n";
  }
  if (bottom >= text_top) {
    std::cerr << name << "warning: the picture reaches into the text window (y " << text_top
              << " to " << Screen::height - 1 << "), where text scrolls it away\n";
  }
}

// The colours of the picture's opaque pixels, those the cleared canvas shows already included.
std::string colours_used(const MappedPicture& picture) {
  std::array<bool, 16> used{};
  for (std::int8_t colour : picture.colours) {
    // Transparent is -1 and has to be left out before the cast, which would turn it into an index
    // far past the array.
    if (colour != transparent) used[static_cast<std::size_t>(colour)] = true;
  }
  std::string text;
  for (int c = 0; c < 16; ++c) {
    if (!used[static_cast<std::size_t>(c)]) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(c) + " " + colour_name(c);
  }
  return text.empty() ? "none" : text;
}

// Empty means the option was not given; a bare --dither arrives as "diffusion", the default its
// flag declares. Any other word gives nullopt, which run_import reports.
std::optional<Dither> dither_of(const std::string& text) {
  if (text.empty()) return Dither::none;
  if (text == "diffusion") return Dither::diffusion;
  if (text == "ordered") return Dither::ordered;
  return std::nullopt;
}

// The source decoded at the size it is placed at, or a message.
struct Prepared {
  std::optional<SourceImage> image;
  Placement place;
};

// An SVG is placed first and then drawn at just that size, so it is never resampled; a PNG has to
// be decoded before its size is known, and is resampled after placing. On failure the message is
// already printed and the result has no image, so the caller only tests for that.
Prepared prepare(const ImportOptions& options, const std::string& bytes, bool svg, Dither dither,
                 std::optional<std::pair<int, int>> at, std::optional<std::pair<int, int>> size) {
  if (svg) {
    const SvgSize own = svg_size(bytes);
    if (!own.size) {
      std::cerr << name << options.source << ": " << own.error << "\n";
      return {};
    }
    // An SVG may be scaled up because it is drawn anew at the placed size; the PNG below passes
    // false, so a small one keeps its own pixels.
    const PlacementResult place = place_picture(own.size->first, own.size->second, at, size, true);
    if (!place.placement) {
      std::cerr << name << place.error << "\n";
      return {};
    }
    Decoded drawn =
        render_svg(bytes, place.placement->width, place.placement->height, dither == Dither::none);
    if (!drawn.image) {
      std::cerr << name << options.source << ": " << drawn.error << "\n";
      return {};
    }
    return {std::move(drawn.image), *place.placement};
  }
  Decoded decoded = decode_png(bytes);
  if (!decoded.image) {
    std::cerr << name << options.source << ": " << decoded.error << "\n";
    return {};
  }
  const PlacementResult place =
      place_picture(decoded.image->width, decoded.image->height, at, size, false);
  if (!place.placement) {
    std::cerr << name << place.error << "\n";
    return {};
  }
  // Photographs are averaged when made smaller; line art keeps its pure colours.
  return {resample(*decoded.image, place.placement->width, place.placement->height,
                   dither != Dither::none),
          *place.placement};
}

// Returns 2 for a wrong command line, 1 when the source cannot be used, the picture needs too many
// segments or the file cannot be written, and 0 otherwise. The options are checked before the
// source is read.
int run_import(const ImportOptions& options) {
  if (options.palette) {
    std::cout << palette_listing();
    // With a source given too, the listing is printed and the import goes on.
    if (options.source.empty()) return 0;
  }
  if (options.source.empty() || options.out.empty()) {
    std::cerr << name << "give SOURCE (.png or .svg) and OUT.gfx, or --palette\n";
    return 2;
  }
  const std::string kind = upper_case(fs::path(options.source).extension().string());
  if (kind != ".PNG" && kind != ".SVG") {
    std::cerr << name << options.source << ": the source is a .png or .svg file\n";
    return 2;
  }
  if (upper_case(fs::path(options.out).extension().string()) != ".GFX") {
    std::cerr << name << options.out << ": the drawing is written as a .gfx file\n";
    return 2;
  }
  std::optional<std::pair<int, int>> at, size;
  if (!options.at.empty() && !(at = number_pair(options.at, ','))) {
    std::cerr << name << "--at takes X,Y in screen pixels, such as 41,1\n";
    return 2;
  }
  // The order of the tests matters: size is dereferenced only once number_pair has filled it. Zero
  // and negative sides are refused here, whereas --at may be negative and is left to
  // place_picture.
  if (!options.size.empty() &&
      (!(size = number_pair(options.size, 'x')) || size->first < 1 || size->second < 1)) {
    std::cerr << name << "--size takes WxH in pixels, such as 561x243\n";
    return 2;
  }
  const std::optional<Dither> dither = dither_of(options.dither);
  if (!dither) {
    std::cerr << name << "--dither is ordered or diffusion\n";
    return 2;
  }
  const WholeFile source =
      read_whole_file(options.source, ScriptFile::Links::followed, source_size_limit);
  // Tested ahead of the general failure so that the message can name the limit.
  if (source.error == std::errc::file_too_large) {
    std::cerr << name << options.source << ": larger than " << source_size_limit / (1024 * 1024)
              << " MiB\n";
    return 1;
  }
  if (!source) {
    std::cerr << name << "cannot read " << options.source << ": " << source.error.message() << "\n";
    return 1;
  }
  Prepared prepared = prepare(options, *source.bytes, kind == ".SVG", *dither, at, size);
  if (!prepared.image) return 1;
  MappedPicture picture = map_colours(*prepared.image, prepared.place, *dither);
  std::vector<PictureSegment> segments = picture_segments(picture, *dither == Dither::none);
  // Counted before any merging, so the report compares with the picture as first mapped.
  const std::size_t reference = row_run_count(picture);
  std::size_t merged = 0;
  if (options.simplify) {
    // Ever larger areas merged until the picture fits (once, of up to 4 pixels, without a limit).
    for (std::size_t area = options.max_segments == 0 ? 4 : 1;; area *= 2) {
      // Tested before merging, so a picture that already fits is left unchanged. With a limit the
      // areas go 1, 2, 4, 8 and so on.
      if (options.max_segments != 0 && segments.size() <= options.max_segments) break;
      // Each round works on the picture the last one left, so a pixel recoloured in two rounds
      // counts twice.
      merged += merge_small_areas(picture, area);
      segments = picture_segments(picture, *dither == Dither::none);
      // Once the area exceeds the whole picture, a larger one can merge nothing more: 100 pixels
      // end the loop after the round of 128.
      if (options.max_segments == 0 || area > picture.colours.size()) break;
    }
  }
  // Also reached without --simplify. Nothing has been written yet, so an existing OUT stays as it
  // was.
  if (options.max_segments != 0 && segments.size() > options.max_segments) {
    std::cerr << name << options.source << " needs " << segments.size()
              << " segments, more than --max-segments " << options.max_segments;
    if (options.simplify) {
      std::cerr << " even simplified; nothing written\n";
    } else {
      std::cerr << "; nothing written. --simplify merges small areas into their neighbours "
                   "until it fits (or allow more with --max-segments)\n";
    }
    return 1;
  }
  const fs::path out = options.out;
  fs::path scratch = out;
  // Appends to the name itself, so "a.gfx" gives "a.gfx.part" in the same directory; /= would make
  // it a path below OUT.
  scratch += ".part";
  if (const FileResult written = replace_file(out, scratch, drawing_text(segments)); !written) {
    std::cerr << name << "cannot write " << options.out << ": " << written.reason() << "\n";
    return 1;
  }
  const Placement& p = picture.place;
  std::cout << options.out << ": " << segments.size() << " segments (" << reference
            << " as one per run along the rows), at " << p.x << "," << p.y << ", " << p.width << "x"
            << p.height << "\n";
  std::cout << "colours used: " << colours_used(picture) << "\n";
  if (merged != 0) std::cout << "simplified: " << merged << " pixels merged into neighbours\n";
  // Only a warning: the drawing is already written and the result stays 0.
  warn_about_text_rows(p);
  return 0;
}

}  // namespace

// The options are bound by reference and filled when the app parses, after this function has
// returned, so they live on the heap. SOURCE and OUT are not marked as required, since --palette
// works without them.
Subcommand add_import_command(CLI::App& app) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* import = app.add_subcommand(
      "import",
      "Makes a PNG or SVG picture into a drawing file: every pixel in the nearest of the 16 "
      "colours (or dithered), drawn by few segments, exactly");
  import->add_option("SOURCE", options->source, "the picture, SOURCE.png or SOURCE.svg");
  import->add_option("OUT", options->out, "OUT.gfx, replaced whole");
  import->add_option("--at", options->at,
                     "X,Y: the screen pixel of the picture's top left corner (default: centred "
                     "in the canvas)");
  import->add_option("--size", options->size,
                     "WxH: the picture's size in pixels (default: its own, made smaller to fit "
                     "inside the canvas frame; an SVG is scaled to fit it)");
  import->add_flag("--dither{diffusion}", options->dither,
                   "for photographs and gradients: --dither (error diffusion) or "
                   "--dither=ordered");
  import->add_flag("--palette", options->palette,
                   "lists the 16 colours with their numbers, for a paint program");
  import->add_option("--max-segments", options->max_segments,
                     "writes nothing when the picture needs more segments than this");
  import->add_flag("--simplify", options->simplify,
                   "merges small areas into their neighbours (until --max-segments is met)");
  // The lambda's copy of the pointer keeps the options alive, so the returned Subcommand has to
  // outlast the parsing.
  return {import, [options] { return run_import(*options); }};
}  // namespace kovarn::author

}  // namespace kovarn::author
