// The editor's screen and key loop, run in-process on scripted keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "editor_session.h"
#include "support/file_checks.h"

namespace kovarn::testing {
namespace {

std::string row_text(const Screen& screen, int row, int from = 1, int to = Screen::columns) {
  return screen.row_text(row).substr(static_cast<std::size_t>(from - 1),
                                     static_cast<std::size_t>(to - from + 1));
}

// True when the cells from..to of the row were all written in colour.
bool row_colour_is(const Screen& screen, int row, int from, int to, int colour) {
  for (int column = from; column <= to; ++column) {
    if (screen.cell(row, column).colour != colour) return false;
  }
  return true;
}

using KeyLoop = EditorTest;

TEST_F(KeyLoop, TheFirstSegmentIsDrawnAndItsRecordWrittenAtOnce) {
  EditorSession session(dir_.path());
  EXPECT_EQ(session.run("T" + repeat("D", 10) + "T"), 3);  // the keys ran out
  EXPECT_EQ(scratch(), "300 120 310 120 015\r\n");
  for (int x = 300; x < 310; ++x) EXPECT_EQ(session.pixel(x, 120), 15) << x;
  // The cursor passed over the end point after the segment was placed, and erased it.
  EXPECT_EQ(session.pixel(310, 120), 0);
}

struct MoveCase {
  const char* what;
  std::string keys;    // between the "T" that marks (300, 120) and the "T" that places
  std::string record;  // the record placed
};

TEST_F(KeyLoop, MovesStopAtTheCursorBounds) {
  const MoveCase cases[] = {
      {"A at 41", repeat("A", 300), "300 120 041 120 015"},
      {"D at 600", repeat("D", 301), "300 120 600 120 015"},
      {"W at 1", repeat("W", 120), "300 120 300 001 015"},
      {"S at 243", repeat("S", 124), "300 120 300 243 015"},
      {"step 10: D at 595", "P" + repeat("D", 29) + "P" + repeat("D", 5) + "PD",
       "300 120 600 120 015"},
      {"step 10: W at 5", repeat("W", 115) + "PW", "300 120 300 001 015"},
      {"lower case keys", "dds", "300 120 302 121 015"},
      {"other keys do nothing", "xZ1 \t?", "300 120 300 120 015"},
      {"a diagonal", "ddddwwwwwwwwwaa", "300 120 302 111 015"},
  };
  for (const MoveCase& c : cases) {
    EditorSession session(dir_.path());
    session.run("T" + c.keys + "T");
    EXPECT_EQ(scratch(), c.record + "\r\n") << c.what;
  }
}

TEST_F(KeyLoop, ExtendedKeysDoNothing) {
  EditorSession session(dir_.path());
  session.host.type("T");
  for (char code : {scan::right, scan::left, scan::up, scan::down, scan::home, scan::del})
    session.host.press(extended_key(code));
  session.run("dT");
  EXPECT_EQ(scratch(), "300 120 301 120 015\r\n");
}

TEST_F(KeyLoop, PTogglesTheStepAndSaysSo) {
  EditorSession session(dir_.path());
  session.run("PTdTPTdT");
  EXPECT_EQ(scratch(), "300 120 310 120 015\r\n310 120 311 120 015\r\n");
  EXPECT_NE(session.transcript().find("Speed toggled to 10\nSpeed toggled to 1\n"),
            std::string::npos);
}

struct ColourCase {
  const char* answers;  // typed at the colour question(s)
  std::size_t prompts;  // how often the question was asked
  std::string field;    // the record's colour field
  int drawn;            // the colour the segment is drawn in
};

TEST_F(KeyLoop, TheColourQuestionTakesColoursThatFitARecord) {
  const ColourCase cases[] = {
      {"16\r-1\r3\r", 3, "003", 3},        // outside 0 to 15: asked again
      {"15\r", 1, "015", 15},              // the upper bound is a colour
      {"\r", 1, "000", 0},                 // an empty answer is 0
      {"7.5\r", 1, "7.5", 8},              // stored as entered, drawn rounded half to even
      {"6.5\r", 1, "6.5", 6},              //
      {".5\r", 1, "0.5", 0},               //
      {"10.5\r2.25\r12\r", 3, "012", 12},  // too wide for the field: asked again
      {"-0\r", 1, "000", 0},               // no negative zero in a record
      {"1 4\r", 1, "014", 14},             // blanks inside a number are ignored
      {"red\r9\r", 2, "009", 9},           // not a number: "Redo from start"
  };
  for (const ColourCase& c : cases) {
    EditorSession session(dir_.path());
    session.run(std::string("Y") + c.answers + "TdT");
    EXPECT_EQ(scratch(), "300 120 301 120 " + c.field + "\r\n") << c.answers;
    EXPECT_EQ(count_of(session.transcript(), "Choose color (0-15) "), c.prompts) << c.answers;
    EXPECT_EQ(session.pixel(300, 120), c.drawn) << c.answers;
  }
}

TEST_F(KeyLoop, ShownFramesHoldTheCursorAndThePreviewLine) {
  EditorSession session(dir_.path());
  session.host.keep_frames = true;
  session.run("Y7.5\rTd");
  const std::vector<Raster>& frames = session.host.frames;
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.front()[120 * Screen::width + 300], 15);  // the cursor, white
  // The last frame: the preview from (300, 120) to the cursor at (301, 120) in colour 8.
  EXPECT_EQ(frames.back()[120 * Screen::width + 300], 8);
  EXPECT_EQ(frames.back()[120 * Screen::width + 301], 8);
  // Between frames both are erased again.
  EXPECT_EQ(session.pixel(300, 120), 0);
  EXPECT_EQ(session.pixel(301, 120), 0);
}

TEST_F(KeyLoop, OCancelsAPendingLineAndOtherwiseDoesNothing) {
  EditorSession session(dir_.path());
  session.run("OTdddOddTddT");
  EXPECT_EQ(scratch(), "305 120 307 120 015\r\n");
}

TEST_F(KeyLoop, NClearsTheCanvasAndKeepsAPendingStartPoint) {
  EditorSession session(dir_.path());
  // A vertical segment, then a start point at (310, 140) and a new colour, then "N" and "T".
  session.run("T" + repeat("S", 20) + "T" + repeat("D", 10) + "Y3\rPTN" + "T");
  EXPECT_EQ(scratch(), "310 140 300 120 015\r\n");  // colour back to 15, old records gone
  EXPECT_EQ(session.pixel(300, 130), 0);            // the old segment is cleared
  EXPECT_EQ(session.pixel(310, 140), 15);
  EXPECT_EQ(row_text(session.screen(), 17, 1, 27), "Kovarn Graphics Tool v0.20b");
}

TEST_F(KeyLoop, TheScreenShowsTheColourKeyTheFrameAndTheHelpTexts) {
  EditorSession session(dir_.path());
  session.run("P");
  const Screen& screen = session.screen();
  for (int n = 0; n <= 15; ++n) {
    const std::string key = " " + std::to_string(n) + " ";
    const int last = static_cast<int>(key.size());
    EXPECT_EQ(row_text(screen, n + 1, 1, last), key);
    EXPECT_TRUE(row_colour_is(screen, n + 1, 1, last, n)) << n;
  }
  EXPECT_EQ(row_text(screen, 17, 1, 28), "Kovarn Graphics Tool v0.20b ");
  EXPECT_EQ(row_text(screen, 18),
            "T - Draw line, Y - Change color, U - Save, I - Restore drawing, O - Cancel line ");
  EXPECT_TRUE(row_colour_is(screen, 18, 1, 80, 15));
  EXPECT_EQ(row_text(screen, 19, 1, 59),
            "P - Toggle cursor speed (1/10), N - Clear canvas, M - Quit ");
  EXPECT_TRUE(row_colour_is(screen, 19, 1, 31, 15));
  EXPECT_TRUE(row_colour_is(screen, 19, 32, 58, 4));
  // Messages go to row 20 and below, in colour 15.
  EXPECT_EQ(row_text(screen, 20, 1, 20), "Speed toggled to 10 ");
  EXPECT_TRUE(row_colour_is(screen, 20, 1, 19, 15));
  for (auto [x, y] : {std::pair{40, 0}, {602, 0}, {40, 244}, {602, 244}, {321, 0}, {40, 122}})
    EXPECT_EQ(session.pixel(x, y), 15) << x << "," << y;
  EXPECT_EQ(session.pixel(41, 1), 0);
  EXPECT_EQ(session.pixel(601, 243), 0);
}

struct ExitCase {
  const char* answer;
  int status;  // 0: the editor ended; 3: it kept running until the keys ran out
};

TEST_F(KeyLoop, MEndsOnlyWhenTheAnswerIsY) {
  const ExitCase cases[] = {{"n", 3}, {"yes", 3}, {"", 3},    {"N", 3},
                            {"y", 0}, {"Y", 0},   {" y ", 0}, {"\"y\"", 0}};
  for (const ExitCase& c : cases) {
    EditorSession session(dir_.path());
    const int status = session.run(std::string("Ua\rM") + c.answer + "\rTT");
    EXPECT_EQ(status, c.status) << c.answer;
    EXPECT_TRUE(exists("a.gfx")) << c.answer;  // saved drawings stay
    if (c.status == 0) {
      EXPECT_FALSE(exists("tmpgfx")) << c.answer;
      EXPECT_EQ(session.host.keys_left(), 2u) << c.answer;  // "TT" never read
    } else {
      EXPECT_EQ(scratch(), "300 120 300 120 015\r\n") << c.answer;  // still at work
    }
    std::filesystem::remove(dir_ / "tmpgfx");
  }
}

TEST_F(KeyLoop, ALeftOverScratchFileIsEmptiedAtStart) {
  write_file(dir_ / "tmpgfx", "100 100 200 200 004\r\n");
  EditorSession session(dir_.path());
  session.run("TT");
  EXPECT_EQ(scratch(), "300 120 300 120 015\r\n");
  EXPECT_EQ(session.pixel(150, 150), 0);  // never drawn
}

TEST_F(KeyLoop, BreakAtAPromptEndsTheProgramAndLeavesTheScratchFile) {
  EditorSession session(dir_.path());
  EXPECT_EQ(session.run("TTY\x03"), 130);
  EXPECT_EQ(scratch(), "300 120 300 120 015\r\n");
  EXPECT_NE(session.transcript().find("*Break*"), std::string::npos);
}

// A record cut short by a full disk is cut back: the scratch file holds whole records only.
TEST_F(KeyLoop, AShortScratchWriteLeavesNoHalfRecord) {
  const std::string first = "300 120 301 120 015\r\n";
  EditorSession session(dir_.path());
  {
    FileSizeLimit limit(first.size() + 9);  // the second record would end past the limit
    EXPECT_EQ(session.run("TdTTdT"), 3);
  }
  EXPECT_EQ(scratch(), first);
  EXPECT_NE(
      session.transcript().find("The scratch file tmpgfx could not be written: File too large.\n"),
      std::string::npos);
}

// A host whose file size limit is lifted after a number of keys, so the disk fills and frees up
// while the editor runs.
class FillingDiskHost : public FrameKeepingHost {
 public:
  explicit FillingDiskHost(int keys_while_full) : keys_left_(keys_while_full) { limit_.emplace(0); }
  std::string poll_key() override {
    if (keys_left_-- == 0) limit_.reset();
    return FrameKeepingHost::poll_key();
  }

 private:
  int keys_left_;
  std::optional<FileSizeLimit> limit_;
};

// U never saves a scratch file known to be incomplete: it writes the segments the editor holds.
TEST_F(KeyLoop, SavingAfterAFailedScratchWriteWritesEverySegmentPlaced) {
  FillingDiskHost host(4);  // the first segment is placed on a full disk
  Console console(host);
  host.type("TdTTdTUpic\r");
  EXPECT_THROW(run_editor(console, dir_.path()), ProgramEnd);
  EXPECT_EQ(file("pic.gfx"), "300 120 301 120 015\r\n301 120 302 120 015\r\n");
  EXPECT_NE(host.transcript_text().find("The scratch file tmpgfx could not be written"),
            std::string::npos);
}

TEST_F(KeyLoop, AFailingScratchWriteKeepsTheSegmentOnScreenAndGoesOn) {
  EditorSession session(dir_.path());
  {
    FileSizeLimit limit(0);  // every write fails, as on a full disk
    EXPECT_EQ(session.run("TddTTdTP"), 3);
  }
  // Said once, as what it is; the editor goes on.
  EXPECT_EQ(session.transcript().find("File not found."), std::string::npos);
  EXPECT_EQ(count_of(session.transcript(), "The scratch file tmpgfx could not be written"), 1u);
  EXPECT_NE(session.transcript().find(": File too large.\nSpeed toggled to 10\n"),
            std::string::npos);
  EXPECT_EQ(session.pixel(300, 120), 15);
  EXPECT_EQ(session.pixel(301, 120), 15);
}

}  // namespace
}  // namespace kovarn::testing
