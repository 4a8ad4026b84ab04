// Segment records (formatting, reading by columns), drawing a file and draw_picture.
#include "drawing/drawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "hosts/scripted/scripted_host.h"
#include "support/support.h"

namespace kovarn {
namespace {

using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// Follows drawings from number to pixel: a segment is formatted as a fixed-width record, records
// are parsed by column, files of records are drawn, and draw_picture() puts such a file on a
// cleared, framed canvas. The drawing tests write files into a temporary directory, draw them
// through a Console on a ScriptedHost, and compare the raster with one made by direct figure
// calls. The later ones also cover missing files and repeated drawing through a PictureCache.
TEST(FormatSegmentRecord, PadsEachNumberTextToThreeCharacters) {
  struct Case {
    double x1, y1, x2, y2, colour;
    std::string record;
  };
  const Case cases[] = {
      {300, 120, 41, 1, 15, "300 120 041 001 015"},
      {600, 243, 0, 0, 0, "600 243 000 000 000"},
      {41, 1, 600, 243, 0.5, "041 001 600 243 0.5"},
      {100, 100, 100, 100, 0.25, "100 100 100 100 .25"},
      {100, 100, 100, 100, 7.5, "100 100 100 100 7.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_segment_record(c.x1, c.y1, c.x2, c.y2, c.colour), c.record);
  }
}

struct ParseCase {
  std::string record;
  Segment segment;
};

TEST(ParseSegmentRecord, ReadsFiveFieldsByColumns) {
  // Fields are three wide and start at columns 1, 5, 9, 13 and 17. In "300 120 41 1 15" the third
  // field is "41 ", the 1 falls on the skipped column 12, the fourth field is " 15", and nothing
  // is left for the fifth, which reads as 0.
  const ParseCase cases[] = {
      {"300 120 041 001 015", {300, 120, 41, 1, 15}},
      // Separators and anything after column 19 are never looked at.
      {"300x120x041x001x015", {300, 120, 41, 1, 15}},
      {"300 120 041 001 015 and more", {300, 120, 41, 1, 15}},
      // Blanks inside a field are skipped by the number rule.
      {"4 1 120 041 001 015", {41, 120, 41, 1, 15}},
      // Records without their zeros do not line up with the columns.
      {"300 120 41 1 15", {300, 120, 41, 15, 0}},
      // A record ending early: the last field is what is left, or nothing.
      {"300 120 041 001", {300, 120, 41, 1, 0}},
      {"300 120 041 001 01", {300, 120, 41, 1, 1}},
      {"300 12", {300, 12, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0}},
      // A field without a number reads as 0; fractions stay in coordinates.
      {"abc 1.5 -10 &HF 015", {0, 1.5, -10, 15, 15}},
  };
  for (const ParseCase& c : cases) {
    const Segment s = parse_segment_record(c.record);
    EXPECT_EQ(s.x1, c.segment.x1) << c.record;
    EXPECT_EQ(s.y1, c.segment.y1) << c.record;
    EXPECT_EQ(s.x2, c.segment.x2) << c.record;
    EXPECT_EQ(s.y2, c.segment.y2) << c.record;
    EXPECT_EQ(s.colour, c.segment.colour) << c.record;
  }
}

TEST(ParseSegmentRecord, RoundsTheColourHalfToEven) {
  // Halves go to the even neighbour: 7.5 to 8, but 6.5 to 6. Parsing does not limit the result to
  // a drawable colour, so 999 stays 999, and 9E9 needs more than 32 bits.
  const std::pair<std::string, std::int64_t> cases[] = {
      {"7.5", 8},  {"6.5", 6},   {"0.5", 0},   {".25", 0},  {"1.5", 2}, {"8.6", 9},
      {"016", 16}, {"999", 999}, {"256", 256}, {"-01", -1}, {"-.5", 0}, {"9E9", 9000000000},
  };
  for (const auto& [field, colour] : cases) {
    EXPECT_EQ(parse_segment_record("100 100 200 200 " + field).colour, colour) << field;
  }
}

// A console whose whole screen is colour 9, so that black and white strokes both show.
struct Canvas {
  // Must be declared before console, because members are initialised in the order of declaration
  // and the console is built on this host.
  ScriptedHost host;
  Console console{host};
  Canvas() { console.fill_box(0, 0, 639, 479, 9); }
  const Screen& screen() const { return console.screen(); }
};

// Throws when the file cannot be opened, because GoogleTest's ASSERT macros work only in functions
// returning void and this one has to hand back a ScriptFile.
ScriptFile open_drawing(const TempDir& dir, std::string_view content) {
  write_file(dir / "picture.gfx", content);
  std::optional<ScriptFile> file = ScriptFile::open((dir / "picture.gfx").string());
  if (!file) throw std::runtime_error("cannot open the test drawing");
  return std::move(*file);
}

TEST(DrawSegmentFile, DrawsColoursAsTheConsoleTakesThem) {
  TempDir dir;
  Canvas canvas;
  ScriptFile file = open_drawing(dir,
                                 "100 010 200 010 7.5\r\n"
                                 "100 020 200 020 6.5\r\n"
                                 "100 030 200 030 0.5\r\n"
                                 "100 040 200 040 016\r\n"
                                 "100 050 200 050 999\r\n"
                                 "100 060 200 060 256\r\n"
                                 "100 070 200 070 -01\r\n");
  // Gives the record with colour -01 a foreground to pick up that no other row here draws in.
  canvas.console.set_colour(14);
  draw_segment_file(file, canvas.console);
  // Two steps combine here: parsing rounds the field, then the console maps the number. So 7.5
  // becomes 8, 016 and 999 are both drawn as 15, and 256 as 0.
  const std::pair<int, int> rows[] = {{10, 8},  {20, 6}, {30, 0}, {40, 15},
                                      {50, 15}, {60, 0}, {70, 14}};
  for (const auto& [y, colour] : rows) {
    EXPECT_EQ(canvas.screen().pixel(100, y), colour) << y;
    EXPECT_EQ(canvas.screen().pixel(150, y), colour) << y;
    EXPECT_EQ(canvas.screen().pixel(200, y), colour) << y;
  }
}

TEST(DrawSegmentFile, DrawsEveryRecordAsTheFieldReadFindsIt) {
  TempDir dir;
  Canvas drawn;
  ScriptFile file = open_drawing(dir,
                                 "300 120 041 001 015\r\n"
                                 "  \t100 100 200 200 004\r\n"  // leading blanks read away
                                 "050 050 060 050 002,070 070 080 070 003\r\n"  // comma: two
                                 "\r\n"  // empty: a pixel at (0, 0)
                                 "300x200x400x210x012\r\n"
                                 "500 230 590 150 013");  // no line end at the end
  draw_segment_file(file, drawn.console);

  Canvas expected;
  expected.console.draw_line(300, 120, 41, 1, 15);
  expected.console.draw_line(100, 100, 200, 200, 4);
  expected.console.draw_line(50, 50, 60, 50, 2);
  expected.console.draw_line(70, 70, 80, 70, 3);
  // The empty line between records counts as a record of five zeros, which is a black point in the
  // corner. It shows only because the canvas starts in colour 9.
  expected.console.draw_line(0, 0, 0, 0, 0);
  expected.console.draw_line(300, 200, 400, 210, 12);
  expected.console.draw_line(500, 230, 590, 150, 13);
  EXPECT_TRUE(drawn.screen().pixels() == expected.screen().pixels());
  EXPECT_EQ(drawn.screen().pixel(0, 0), 0);
  EXPECT_EQ(drawn.screen().pixel(41, 1), 15);
  EXPECT_EQ(drawn.screen().pixel(60, 50), 2);
  EXPECT_EQ(drawn.screen().pixel(80, 70), 3);
  // The last record has no line end, so this also shows that it was read to its final character.
  EXPECT_TRUE(file.at_end());
}

TEST(DrawSegmentFile, StopsQuietlyAtTrailingBlanksAndEmptyFiles) {
  TempDir dir;
  // Blanks and line ends with no record after them must draw nothing. Taken as an empty record
  // they would leave a black pixel at (0, 0), which the comparison would catch.
  for (std::string content : {"", "   ", "\n\n", "300 120 041 001 015\r\n \t\n"}) {
    Canvas drawn;
    ScriptFile file = open_drawing(dir, content);
    draw_segment_file(file, drawn.console);
    EXPECT_TRUE(file.at_end());
    Canvas expected;
    if (!content.empty() && content[0] == '3') expected.console.draw_line(300, 120, 41, 1, 15);
    EXPECT_TRUE(drawn.screen().pixels() == expected.screen().pixels())
        << ::testing::PrintToString(content);
  }
}

TEST(DrawSegmentFile, StartsAtTheFilesPosition) {
  TempDir dir;
  Canvas drawn;
  ScriptFile file = open_drawing(dir, "100 010 200 010 004\r\n100 020 200 020 002\r\n");
  // Moves past the first record, so its row must keep the background colour 9 while the second one
  // is drawn.
  ASSERT_TRUE(file.skip_line());
  draw_segment_file(file, drawn.console);
  EXPECT_EQ(drawn.screen().pixel(150, 10), 9);
  EXPECT_EQ(drawn.screen().pixel(150, 20), 2);
}

// True when the screen holds a cleared canvas framed in frame_colour, and outside colour 9.
void expect_framed_empty_canvas(const Screen& screen, int frame_colour) {
  // Mismatches are counted and reported once, as a wrong frame would otherwise fail for hundreds
  // of pixels.
  int wrong = 0;
  // Stops at 300 because the missing-file test prints its message on text row 20, which starts at
  // y = 19 * 16 = 304.
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      const bool inside =
          x >= canvas_left && x <= canvas_right && y >= canvas_top && y <= canvas_bottom;
      const bool frame = inside && (x == canvas_left || x == canvas_right || y == canvas_top ||
                                    y == canvas_bottom);
      const int want = frame ? frame_colour : inside ? 0 : 9;
      wrong += screen.pixel(x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(DrawPicture, AnEmptyFileGivesAClearedCanvasInAWhiteFrame) {
  TempDir dir;
  write_file(dir / "empty.gfx", "");
  Canvas canvas;
  draw_picture(canvas.console, dir.path(), "empty");
  expect_framed_empty_canvas(canvas.screen(), 15);
  EXPECT_EQ(canvas.host.transcript_text(), "");
}

TEST(DrawPicture, FramesInTheForegroundAndDrawsTheRecordsOverTheCanvas) {
  TempDir dir;
  write_file(dir / "line.gfx", "300 120 041 001 015\r\n");
  Canvas canvas;
  canvas.console.fill_box(100, 100, 120, 120, 4);  // an old picture that must go
  canvas.console.set_colour(14);
  draw_picture(canvas.console, dir.path(), "line");
  Canvas expected;
  // Clearing, framing and drawing are repeated in the order the picture needs: a later clear would
  // wipe out the frame and the line. The frame takes the foreground 14, while the record keeps its
  // own colour 15.
  expected.console.fill_box(40, 0, 602, 244, 0);
  expected.console.draw_box(40, 0, 602, 244, 14);
  expected.console.draw_line(300, 120, 41, 1, 15);
  EXPECT_TRUE(canvas.screen().pixels() == expected.screen().pixels());
}

TEST(DrawPicture, AMissingFileEndsTheProgramWithItsMessage) {
  TempDir dir;
  // A directory with the right name and ending must be reported just like a file that does not
  // exist.
  std::filesystem::create_directory(dir / "folder.gfx");
  PictureCache cache;
  // Runs every path both without a cache and with one. The cache is shared by the three paths, so
  // earlier failures must not affect later ones.
  for (PictureCache* with : {static_cast<PictureCache*>(nullptr), &cache}) {
    for (std::string path : {"welcome2", "./no/such", "folder"}) {
      Canvas canvas;  // no keys: a wait for one would end with input_ended instead
      canvas.console.locate(20, 1);
      // Stays empty if no ProgramEnd is thrown, so a quiet return from draw_picture() fails the
      // check below.
      std::optional<ExitStatus> status;
      try {
        draw_picture(canvas.console, dir.path(), path, with);
      } catch (const ProgramEnd& end) {
        status = end.status;
      }
      EXPECT_EQ(status, ExitStatus::failure) << path;
      const std::string message = "Graphic " + path + " not found.";
      EXPECT_EQ(canvas.host.transcript_text(), message + "\n");
      EXPECT_EQ(canvas.screen().cell(20, 1).character, 'G');
      // Rounds the message length up to whole rows of 80 columns. "Graphic welcome2 not found."
      // has 27 characters, and (27 + 79) / 80 = 1, so the cursor ends on row 21.
      EXPECT_EQ(canvas.screen().cursor_row(), 20 + static_cast<int>(message.size() + 79) / 80);
      // The canvas is cleared and framed even though there is no picture to put on it.
      expect_framed_empty_canvas(canvas.screen(), 15);
    }
  }
}

// A picture drawn again from the cache leaves the screen exactly as drawing its file does: the
// cleared canvas, the frame and segments in the foreground, and segments off the canvas drawn
// over the text below it. An edited file is drawn afresh.
TEST(PictureCache, DrawsAgainExactlyWhatTheFileDrawsAndNoticesAnEdit) {
  TempDir dir;
  // The records are chosen for what a cache could lose: a colour of -01 that depends on the
  // foreground, black drawn over text, and lines leaving the canvas. The last one does not line up
  // with the columns: it reads as 10, 3, 70, 0 and colour 0, a black line that starts left of the
  // canvas.
  const std::string picture =
      "041 001 600 243 012\r\n100 100 100 100 -01\r\n050 250 500 470 000\r\n"
      "300 240 300 400 009\r\n10.5 3 7 700 002\r\n";
  write_file(dir / "p.gfx", picture);
  auto screen_with_text = [](Canvas& canvas, int colour) {
    canvas.console.locate(18, 1);
    // Each full row leaves its wrap pending until the next one begins, so the last row ends at
    // column 81 without scrolling.
    for (int row = 18; row <= 30; ++row) canvas.console.print_text(std::string(80, '#'), false);
    canvas.console.fill_box(100, 100, 120, 120, 4);
    canvas.console.set_colour(colour);
  };
  PictureCache cache;
  // The first pass meets an empty cache and the second repeats it unchanged. Colour 13 then
  // changes the frame and the -01 segment, and the return to 15 must not bring back anything drawn
  // in 13.
  for (int colour : {15, 15, 13, 15}) {
    Canvas fresh, cached;
    screen_with_text(fresh, colour);
    screen_with_text(cached, colour);
    draw_picture(fresh.console, dir.path(), "p");
    draw_picture(cached.console, dir.path(), "p", &cache);
    EXPECT_TRUE(cached.screen().pixels() == fresh.screen().pixels()) << colour;
  }
  // The same size, another content: the modification time tells.
  write_file(dir / "p.gfx", "041 001 600 001 010\r\n" + picture.substr(21));
  Canvas fresh, cached;
  draw_picture(fresh.console, dir.path(), "p");
  draw_picture(cached.console, dir.path(), "p", &cache);
  EXPECT_TRUE(cached.screen().pixels() == fresh.screen().pixels());
  // Only the new first record runs along y = 1 in colour 10, so this proves the edited file was
  // drawn, beyond the two screens being equal.
  EXPECT_EQ(cached.screen().pixel(300, 1), 10);
}

}  // namespace
}  // namespace kovarn
