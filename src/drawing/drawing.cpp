// Segment records by fixed columns, and the renderer that draws a drawing file on the canvas.
#include "drawing/drawing.h"

#include <array>
#include <cmath>
#include <optional>

#include "console/program_end.h"
#include "files/file_writes.h"
#include "text/text.h"

namespace kovarn {

namespace {

// A value's number text without its leading blank, padded in front with "0" to three characters.
std::string segment_field(double value) {
  std::string text = number_digits(value);
  if (text.size() < segment_field_width) text.insert(0, segment_field_width - text.size(), '0');
  return text;
}

// What is left of the three characters at start: all three, fewer, or none past the end.
std::string_view field_at(std::string_view text, std::size_t start) {
  if (start >= text.size()) return {};
  return text.substr(start, segment_field_width);
}

// A colour rounded half to even. Values no record of three characters can hold (NaN, infinities,
// magnitudes past 2^62) are kept inside the range of an int64 rather than overflowing it.
std::int64_t colour_number(double value) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  if (std::isnan(value)) return 0;
  const double rounded = round_half_even(value);
  if (rounded >= limit) return static_cast<std::int64_t>(limit);
  if (rounded <= -limit) return -static_cast<std::int64_t>(limit);
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string format_segment_record(double x1, double y1, double x2, double y2, double colour) {
  std::string record;
  record.reserve(segment_record_width);
  for (double value : {x1, y1, x2, y2, colour}) {
    if (!record.empty()) record += ' ';
    record += segment_field(value);
  }
  return record;
}

Segment parse_segment_record(std::string_view text) {
  std::array<double, segment_fields> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = number_from_text(field_at(text, segment_field_start(i)));
  }
  return Segment{values[0], values[1], values[2], values[3], colour_number(values[4])};
}

namespace {

// The next record when it stands in the buffer as the editor writes it: five fields of three
// digits with a blank between them, then CR. It is read as the field read and the columns would
// read it (the CR and a LF after it consumed); nullopt, with nothing read, for any other line.
std::optional<Segment> read_plain_record(ScriptFile& file) {
  const std::string_view rest = file.buffered();
  if (rest.size() <= segment_record_width || rest[segment_record_width] != '\r')
    return std::nullopt;
  std::array<double, segment_fields> values{};
  for (std::size_t i = 0; i < segment_fields; ++i) {
    const std::size_t start = segment_field_start(i);
    if (i + 1 < segment_fields && rest[start + segment_field_width] != ' ') return std::nullopt;
    double value = 0;
    for (std::size_t k = start; k < start + segment_field_width; ++k) {
      if (rest[k] < '0' || rest[k] > '9') return std::nullopt;
      value = value * 10 + (rest[k] - '0');
    }
    values[i] = value;
  }
  file.consume(segment_record_width);
  consume_field_end(file);
  return Segment{values[0], values[1], values[2], values[3], colour_number(values[4])};
}

}  // namespace

void draw_segment_file(ScriptFile& file, Screen& screen) {
  std::string record;  // one buffer for every record
  while (!file.at_end()) {
    std::optional<Segment> segment = read_plain_record(file);
    if (!segment) {
      // Blanks alone before the end leave no record to read.
      if (!read_field(file, record)) return;
      segment = parse_segment_record(record);
    }
    screen.draw_line(segment->x1, segment->y1, segment->x2, segment->y2, segment->colour);
  }
}

namespace {

void clear_canvas(Screen& screen) {
  screen.fill_box(canvas_left, canvas_top, canvas_right, canvas_bottom, 0);
  screen.draw_box(canvas_left, canvas_top, canvas_right, canvas_bottom);
}

// Clears and frames the canvas and draws the picture file; false when it cannot be opened.
bool draw_fresh(Screen& screen, const std::filesystem::path& file, FileStore& files) {
  clear_canvas(screen);
  std::optional<ScriptFile> picture = files.open_script(file);
  if (!picture) return false;
  try {
    draw_segment_file(*picture, screen);
  } catch (const ScriptReadError&) {
    return false;  // a picture that cannot be read is one that cannot be drawn
  }
  return true;
}

// A colour no figure draws: marks the pixels a picture leaves untouched on the cache's layer.
constexpr std::uint8_t untouched = 0xFF;

}  // namespace

struct PictureCache::Entry {
  FileStamp stamp;
  int foreground = 0;  // the colour the frame and colour -1 segments were drawn in
  Screen::PixelPatch patch;
  std::uint64_t last_use = 0;
};

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

bool PictureCache::draw(Screen& screen, const std::filesystem::path& file, FileStore& files) {
  const std::optional<FileStamp> stamp = files.stamp(file);
  if (!stamp) return false;
  const std::string key = file.string();
  auto found = entries_.find(key);
  if (found != entries_.end() && found->second.stamp == *stamp &&
      found->second.foreground == screen.colour()) {
    found->second.last_use = ++uses_;
    screen.apply_patch(found->second.patch);
    return true;
  }
  if (!layer_) layer_ = std::make_unique<Screen>();
  layer_->fill_raster(untouched);
  layer_->set_colour(screen.colour());
  if (!draw_fresh(*layer_, file, files)) return false;
  if (found == entries_.end() && entries_.size() >= capacity) {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    }
    entries_.erase(oldest);
  }
  Entry& entry = entries_[key];
  entry = Entry{*stamp, screen.colour(), layer_->patch_of(untouched), ++uses_};
  screen.apply_patch(entry.patch);
  return true;
}

void draw_picture(Console& console, const std::filesystem::path& root, const std::string& path,
                  PictureCache* cache, FileStore& files) {
  draw_picture_file(console, root / (path + ".gfx"), path, cache, files);
}

void draw_picture_file(Console& console, const std::filesystem::path& file, const std::string& path,
                       PictureCache* cache, FileStore& files) {
  Screen& screen = console.screen();
  if (!screen.draws_pixels()) {
    if (files.stamp(file)) return;
  } else if (cache != nullptr ? cache->draw(screen, file, files)
                              : draw_fresh(screen, file, files)) {
    return;
  }
  picture_not_found(console, path);
}

void picture_not_found(Console& console, const std::string& path) {
  clear_canvas(console.screen());  // cleared and framed even when the file cannot be opened
  console.print_text("Graphic " + path + " not found.", true);
  throw ProgramEnd{ExitStatus::failure};
}

}  // namespace kovarn
