// map gives the DOT of the fixture game, and new makes a game that passes check and its own
// walkthrough.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

TEST(Map, DotOfTheFixture) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  // A room nothing leads to, and a way to a room that has no file.
  write_file(dir / "cove/rooms/attic.rm",
             "[KOVARN ROOM]\r\nAttic\r\n&DESC\r\n%H\r\n[ACTION]\r\n"
             "@DOWN\r\nGOTO cellar\r\nEND\r\n");
  const RunResult map = run_author(dir.path(), {"map", "cove"});
  EXPECT_EQ(map.status, 0) << map.errors;
  EXPECT_EQ(
      map.transcript,
      "digraph \"cove\" {\n"
      "  graph [label=\"Smugglers' Cove\", labelloc=t, fontname=\"Helvetica\"];\n"
      "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
      "  edge [fontname=\"Helvetica\", fontsize=10];\n"
      "  start [shape=point, width=0.15];\n"
      "  start -> \"dock\";\n"
      "  \"attic\" [label=\"Attic\", URL=\"cove/rooms/attic.rm\", color=grey, fontcolor=grey];\n"
      "  \"beach\" [label=\"The Beach\", URL=\"cove/rooms/beach.rm\"];\n"
      "  \"cave\" [label=\"Sea Cave\", URL=\"cove/rooms/cave.rm\"];\n"
      "  \"dock\" [label=\"The Dock\", URL=\"cove/rooms/dock.rm\", penwidth=2];\n"
      "  \"grotto\" [label=\"Grotto\", URL=\"cove/rooms/grotto.rm\"];\n"
      "  \"cellar\" [label=\"cellar (no room file)\", color=red, fontcolor=red];\n"
      "  \"attic\" -> \"cellar\" [label=\"DOWN\"];\n"
      "  \"beach\" -> \"cave\" [label=\"NORTH\"];\n"
      "  \"cave\" -> \"beach\" [label=\"SOUTH\"];\n"
      "  \"cave\" -> \"grotto\" [label=\"DOWN\", style=dashed];\n"
      "  \"dock\" -> \"beach\" [label=\"%P\"];\n"
      "  \"grotto\" -> \"cave\" [label=\"UP\"];\n"
      "}\n");
}

TEST(Map, SvgIsDrawnWithLinksToTheRoomFiles) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  fs::create_directory(dir / "maps");
  // Graphviz and fontconfig keep allocations to the end of the process: no leak reports.
  const std::string leaks =
      "suppressions=" + (source_dir() / "tests/author/graphviz.supp").string();
  setenv("LSAN_OPTIONS", leaks.c_str(), 1);
  const RunResult map = run_author(dir.path(), {"map", "cove", "--svg", "maps/cove.svg"});
  unsetenv("LSAN_OPTIONS");
  ASSERT_EQ(map.status, 0) << map.errors;
  EXPECT_EQ(map.transcript, "");
  const std::string svg = read_file(dir / "maps/cove.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(">Sea Cave</text>"), std::string::npos);
  EXPECT_NE(svg.find("xlink:href=\"../cove/rooms/cave.rm\""), std::string::npos);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);  // the way behind CHKITEM
}

TEST(New, MakesAGameThatPassesCheckAndItsWalkthrough) {
  TempDir dir;
  RunResult made = run_author(dir.path(), {"new", "meadow"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(run_author(dir.path(), {"new", "meadow"}).status, 1);  // it exists now
  EXPECT_EQ(run_author(dir.path(), {"new", "Big Game"}).status, 1);
  const RunResult check = run_author(dir.path(), {"check", "meadow"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.transcript, "meadow: 0 errors, 0 warnings, 0 notes\n");
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
    const std::string text = read_file(entry.path());
    EXPECT_FALSE(text.empty()) << entry.path();
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << entry.path() << " has a LF alone";
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "meadow/saves"));
  fs::copy_file(source_dir() / "games/welcome2.gfx", dir / "welcome2.gfx");
  const RunResult test = run_author(dir.path(), {"test", "meadow/tests"});
  EXPECT_EQ(test.transcript, "1 passed, 0 failed\n");
  EXPECT_EQ(test.status, 0);
}

}  // namespace
}  // namespace kovarn::author
