// Drawing files: one straight coloured segment per line in fixed three-character columns,
// the record functions both programs use, and the renderer that draws a file on the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files/file_store.h"
#include "files/script_file.h"

namespace kovarn {

// The canvas every picture is drawn on, in screen pixels.
inline constexpr int canvas_left = 40, canvas_top = 0, canvas_right = 602, canvas_bottom = 244;

// A segment record: five fields (x1, y1, x2, y2, colour) of three characters each, with one
// blank between them, 19 characters in all.
inline constexpr std::size_t segment_fields = 5;
inline constexpr std::size_t segment_field_width = 3;
inline constexpr std::size_t segment_record_width = segment_fields * (segment_field_width + 1) - 1;
// Where field i (counted from 0) starts in a record, counted from 0: 0, 4, 8, 12, 16.
constexpr std::size_t segment_field_start(std::size_t field) {
  return field * (segment_field_width + 1);
}

struct Segment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // unrounded; the console rounds when it draws
  std::int64_t colour = 0;                // rounded half to even
};

// "300 120 041 001 015": each value's number text without its blank, padded with "0" to three
// characters. The caller makes sure every value fits in three characters.
std::string format_segment_record(double x1, double y1, double x2, double y2, double colour);

// Reads a record by columns 1, 5, 9, 13 and 17 with the number-from-text rule. Never fails.
Segment parse_segment_record(std::string_view text);

// Reads records with the field read from the file's position to its end and draws each one.
void draw_segment_file(ScriptFile& file, Screen& screen);
inline void draw_segment_file(ScriptFile& file, Console& console) {
  draw_segment_file(file, console.screen());
}

// Pictures drawn before, each kept as what drawing it did to the screen, so that showing it
// again costs a copy. An entry counts only while its file has the same size, modification time
// and identity, so a picture edited on disk is drawn afresh; at most `capacity` are kept.
class PictureCache {
 public:
  PictureCache();
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  static constexpr std::size_t capacity = 48;

  // Draws the picture file as draw_picture does (the cleared, framed canvas and its segments),
  // from the cache when it holds the file as it is now. False, with nothing drawn, when the
  // file cannot be opened.
  bool draw(Screen& screen, const std::filesystem::path& file, FileStore& files = disk_store());

 private:
  struct Entry;
  std::map<std::string, Entry> entries_;
  std::unique_ptr<Screen> layer_;  // where a picture is drawn first to see what it changes
  std::uint64_t uses_ = 0;
};

// Clears and frames the canvas, then draws root / (path + ".gfx"). When that file cannot be
// opened it prints "Graphic " + path + " not found." and ends the program (ProgramEnd,
// failure). With a cache, a picture drawn before is drawn again from it. The file is read from
// the store; on a screen that draws no pixels only its presence is looked at.
void draw_picture(Console& console, const std::filesystem::path& root, const std::string& path,
                  PictureCache* cache = nullptr, FileStore& files = disk_store());

// The same for a picture file already found (path is its name for the message).
void draw_picture_file(Console& console, const std::filesystem::path& file, const std::string& path,
                       PictureCache* cache = nullptr, FileStore& files = disk_store());

// What draw_picture does when its file cannot be opened: clears and frames the canvas, prints
// "Graphic " + path + " not found." and ends the program (ProgramEnd, failure).
[[noreturn]] void picture_not_found(Console& console, const std::string& path);

}  // namespace kovarn
