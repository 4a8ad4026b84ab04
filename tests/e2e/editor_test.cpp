// kovarn-run --editor as a whole program: keys on standard input, the transcript, the files it
// leaves and the final screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/support.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> editor = {"--editor"};

std::string repeat(std::string_view keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// One line of a --screen dump: rows 1 to 30 are the characters, 31 to 60 their colours.
std::string dump_line(const std::string& dump, int line) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

// The cursor starts at 300 120 and D moves it one pixel right, so ten of them end the segment at
// 310 120. T both starts and ends a segment. Running out of keys gives status 3 and leaves tmpgfx
// to be read.
TEST(EditorProgram, PlacesASegmentAndKeepsTheScratchFileWhenTheKeysRunOut) {
  TempDir dir;
  RunResult run = run_kovarn(dir.path(), "T" + repeat("D", 10) + "TPP", editor);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(read_file(dir / "tmpgfx"), "300 120 310 120 015\r\n");
  EXPECT_NE(run.transcript.find("Speed toggled to 10\nSpeed toggled to 1\n"), std::string::npos);
}

TEST(EditorProgram, MAnsweredYEndsNormallyAndDeletesTheScratchFile) {
  TempDir dir;
  RunResult kept = run_kovarn(dir.path(), "Mn\rTT", editor);
  EXPECT_EQ(kept.status, 3);
  EXPECT_EQ(read_file(dir / "tmpgfx"), "300 120 300 120 015\r\n");

  // This run starts with the tmpgfx left by the first. a.gfx then holds one record, not two, so
  // the leftover segment was not carried over. The lower-case m and the blanks around y are
  // accepted too.
  RunResult ended = run_kovarn(dir.path(), "TTUa\rm y \r", editor);
  EXPECT_EQ(ended.status, 0);
  EXPECT_FALSE(fs::exists(dir / "tmpgfx"));
  EXPECT_EQ(read_file(dir / "a.gfx"), "300 120 300 120 015\r\n");
  EXPECT_NE(ended.transcript.find("Are you sure you want to exit? (Y/N)  y \n"), std::string::npos);
}

TEST(EditorProgram, SavedDrawingsComeBackByteForByte) {
  TempDir dir;
  // Three segments, the last in colour 7.5 after two refused colours.
  RunResult saved =
      run_kovarn(dir.path(), "TdddTTsssTY16\r-1\r7.5\rTaaaaaaTUhouse\rM\rMy\r", editor);
  ASSERT_EQ(saved.status, 0);
  const std::string house = read_file(dir / "house.gfx");
  // A whole colour is padded to three digits, as 015, while 7.5 already fills the three places.
  // Six steps left from 303 123 give 297 123.
  EXPECT_EQ(house, "300 120 303 120 015\r\n303 120 303 123 015\r\n303 123 297 123 7.5\r\n");
  EXPECT_NE(saved.transcript.find("Choose color (0-15) 16\nChoose color (0-15) -1\n"
                                  "Choose color (0-15) 7.5\n"),
            std::string::npos);

  RunResult restored = run_kovarn(dir.path(), "Ihouse\rUcopy\r", editor);
  // Without M the run ends with status 3, which keeps tmpgfx for the comparison with the saved
  // drawing.
  EXPECT_EQ(restored.status, 3);
  EXPECT_EQ(read_file(dir / "tmpgfx"), house);
  EXPECT_EQ(read_file(dir / "copy.gfx"), house);
}

TEST(EditorProgram, FailuresToSaveOrRestoreSayFileNotFoundAndChangeNothing) {
  TempDir dir;
  write_file(dir / "a.gfx", "100 100 200 200 004\r\n");
  fs::create_directory(dir / "tmpgfx.new");  // stands where a new a.gfx would be written
  RunResult run = run_kovarn(dir.path(), "TTUa\rUno/such/b\rInope\rTdT", editor);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.transcript.find("What name do you want to save as? a\nFile not found.\n"
                                "What name do you want to save as? no/such/b\nFile not found.\n"
                                "What file do you want to load? nope\nFile not found.\n"),
            std::string::npos);
  EXPECT_EQ(read_file(dir / "a.gfx"), "100 100 200 200 004\r\n");
  // The first segment outlives the three failed commands, and TdT adds its own after it.
  EXPECT_EQ(read_file(dir / "tmpgfx"), "300 120 300 120 015\r\n300 120 301 120 015\r\n");
}

TEST(EditorProgram, TheScreenShowsTheColourKeyTitleAndHelpTexts) {
  TempDir dir;
  RunResult dumped =
      run_kovarn(dir.path(), "P", {"--editor", "--screen", (dir / "screen.txt").string()});
  EXPECT_EQ(dumped.status, 3);
  const std::string dump = read_file(dir / "screen.txt");
  EXPECT_EQ(dump_line(dump, 1).substr(0, 4), " 0  ");
  EXPECT_EQ(dump_line(dump, 31).substr(0, 3), "000");
  EXPECT_EQ(dump_line(dump, 11).substr(0, 4), " 10 ");
  EXPECT_EQ(dump_line(dump, 41).substr(0, 4), "aaaa");
  EXPECT_EQ(dump_line(dump, 16).substr(0, 4), " 15 ");
  EXPECT_EQ(dump_line(dump, 46).substr(0, 4), "ffff");
  EXPECT_EQ(dump_line(dump, 17).substr(0, 27), "Kovarn Graphics Tool v0.20b");
  EXPECT_EQ(dump_line(dump, 18),
            "T - Draw line, Y - Change color, U - Save, I - Restore drawing, O - Cancel line ");
  EXPECT_EQ(dump_line(dump, 48), std::string(80, 'f'));
  EXPECT_EQ(dump_line(dump, 19).substr(0, 58),
            "P - Toggle cursor speed (1/10), N - Clear canvas, M - Quit");
  // The colour changes right after the first comma: 31 cells up to it, then 27, make the 58
  // compared.
  EXPECT_EQ(dump_line(dump, 49).substr(0, 58), std::string(31, 'f') + std::string(27, '4'));
  EXPECT_EQ(dump_line(dump, 20).substr(0, 19), "Speed toggled to 10");
}

}  // namespace
}  // namespace kovarn::testing
