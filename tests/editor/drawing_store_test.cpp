// The editor's drawing store: the scratch file, saving and restoring drawing files, run
// in-process on scripted keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "editor_session.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

using DrawingStoreTest = EditorTest;

// The canvas and its frame (pixel rows 0 to 244): what save and restore may change.
std::vector<std::uint8_t> canvas_of(const EditorSession& session) {
  const auto& pixels = session.screen().pixels();
  return {pixels.begin(), pixels.begin() + 245 * Screen::width};
}

TEST_F(DrawingStoreTest, SavingRightAfterStartWritesAnEmptyDrawing) {
  EditorSession session(dir_.path());
  session.run("Ua\r");
  EXPECT_EQ(file("a.gfx"), "");
  EXPECT_NE(session.transcript().find("What name do you want to save as? a\n"), std::string::npos);
}

TEST_F(DrawingStoreTest, SavingAgainWritesEveryRecordInPlacingOrder) {
  fs::create_directory(dir_ / "pics");
  EditorSession session(dir_.path());
  session.run("TdTTdTUa\rTdTUa\rUpics/b\r");
  const std::string three = "300 120 301 120 015\r\n301 120 302 120 015\r\n302 120 303 120 015\r\n";
  EXPECT_EQ(file("a.gfx"), three);
  EXPECT_EQ(file("pics/b.gfx"), three);
  EXPECT_EQ(scratch(), three);  // still open for appending after each save
  // Nothing but the drawings is left beside them.
  EXPECT_FALSE(exists("tmpgfx.new"));
  EXPECT_FALSE(exists("pics/tmpgfx.new"));
  EXPECT_EQ(session.transcript().find("File not found."), std::string::npos);
}

TEST_F(DrawingStoreTest, RestoreDrawsOverTheCanvasAndTheScratchFileBecomesACopy) {
  dir_.copy_fixture("editor_drawings");
  const std::string house = file("house.gfx");
  EditorSession session(dir_.path());
  // A segment (300, 120) to (300, 130), then the restore and a save right after it.
  session.run("T" + repeat("S", 10) + "TIhouse\rUc\r");
  EXPECT_EQ(session.pixel(150, 50), 2);  // the loaded segments ...
  EXPECT_EQ(session.pixel(200, 75), 4);
  EXPECT_EQ(session.pixel(150, 100), 8);   // colour 7.5 draws as 8
  EXPECT_EQ(session.pixel(300, 125), 15);  // ... over the segment placed before
  EXPECT_EQ(scratch(), house);             // byte for byte
  EXPECT_EQ(file("c.gfx"), house);         // the placed segment is not in the drawing

  // A new segment follows the loaded records; "N" then starts afresh.
  EditorSession more(dir_.path());
  more.run("Ihouse\rTdTUd\rNUe\r");
  EXPECT_EQ(file("d.gfx"), house + "300 120 301 120 015\r\n");
  EXPECT_EQ(file("e.gfx"), "");
  EXPECT_EQ(more.pixel(150, 50), 0);
}

TEST_F(DrawingStoreTest, RestoreCopiesRecordsWithTheFieldRead) {
  dir_.copy_fixture("editor_drawings");
  EditorSession session(dir_.path());
  session.run("Iodd\r");
  // The leading blank is dropped and the comma ends a record.
  EXPECT_EQ(scratch(), "300 120 041 001 015\r\n100 090 100 110 004\r\n");
  EXPECT_EQ(session.pixel(41, 1), 15);
  EXPECT_EQ(session.pixel(100, 100), 4);
}

TEST_F(DrawingStoreTest, RestoringWhatCannotBeOpenedChangesNothing) {
  dir_.copy_fixture("editor_drawings");
  fs::create_directory(dir_ / "folder.gfx");
  // A segment, colour 4, and a start point pending at (301, 120) with the cursor at 321.
  const std::string keys = "TdTY4\rT" + repeat("D", 20);
  EditorSession plain(dir_.path());
  plain.run(keys);

  EditorSession tried(dir_.path());
  tried.host.keep_frames = true;
  // Missing names twice, a missing folder, a folder, the empty name.
  tried.run(keys + "Inope\rInope either\rIno/such/house\rIfolder\rI\"\"\r");
  EXPECT_EQ(count_of(tried.transcript(), "File not found.\n"), 5u);
  EXPECT_EQ(canvas_of(tried), canvas_of(plain));
  EXPECT_EQ(scratch(), "300 120 301 120 015\r\n");
  // The start point is still pending: the last frame shows its preview line.
  EXPECT_EQ(tried.host.frames.back()[120 * Screen::width + 310], 4);
}

struct SaveFailure {
  const char* what;
  std::function<void(const fs::path&)> prepare;
  std::string name;
};

TEST_F(DrawingStoreTest, AFailedSaveSaysFileNotFoundAndKeepsEveryFileWhole) {
  const SaveFailure cases[] = {
      {"a missing folder", [](const fs::path&) {}, "no/such/a"},
      {"a folder of that name", [](const fs::path& d) { fs::create_directory(d / "a.gfx"); }, "a"},
      {"the scratch name taken by a folder",
       [](const fs::path& d) {
         write_file(d / "a.gfx", "100 100 200 200 004\r\n");
         fs::create_directory(d / "tmpgfx.new");
       },
       "a"},
      {"a name too long for the file system", [](const fs::path&) {}, std::string(252, 'a')},
  };
  for (const SaveFailure& c : cases) {
    TempDir folder;
    c.prepare(folder.path());
    const std::string old_a =
        fs::is_regular_file(folder / "a.gfx") ? read_file(folder / "a.gfx") : std::string("none");
    EditorSession session(folder.path());
    EXPECT_EQ(session.run("TdTU" + c.name + "\rTdT"), 3) << c.what;
    EXPECT_NE(session.transcript().find("File not found.\n"), std::string::npos) << c.what;
    // The old drawing stays as it was; the scratch file is whole and still appended to.
    if (old_a != "none") {
      EXPECT_EQ(read_file(folder / "a.gfx"), old_a) << c.what;
    }
    EXPECT_EQ(read_file(folder / "tmpgfx"), "300 120 301 120 015\r\n301 120 302 120 015\r\n")
        << c.what;
    EXPECT_FALSE(fs::exists(folder / "no")) << c.what;
  }
}

TEST_F(DrawingStoreTest, ARestoreThatCannotReplaceTheScratchFileChangesNothing) {
  dir_.copy_fixture("editor_drawings");
  fs::create_directory(dir_ / "tmpgfx.new");
  EditorSession session(dir_.path());
  session.run("TdTIhouse\r");
  EXPECT_NE(session.transcript().find("File not found.\n"), std::string::npos);
  EXPECT_EQ(scratch(), "300 120 301 120 015\r\n");
  EXPECT_EQ(session.pixel(150, 50), 0);
}

}  // namespace
}  // namespace kovarn::testing
