// map gives the DOT of the fixture game, and new makes a game that passes check and its own
// walkthrough.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/game_folder.h"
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
  EXPECT_EQ(map.transcript,
            "digraph \"cove\" {\n"
            "  graph [label=\"Smugglers' Cove\", labelloc=t, fontname=\"Helvetica\"];\n"
            "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
            "  edge [fontname=\"Helvetica\", fontsize=10];\n"
            "  \"start marker\" [shape=point, width=0.15];\n"
            "  \"start marker\" -> \"dock\";\n"
            "  \"attic\" [label=\"Attic\", URL=\"./cove/rooms/attic.rm\", color=grey, "
            "fontcolor=grey];\n"
            "  \"beach\" [label=\"The Beach\", URL=\"./cove/rooms/beach.rm\"];\n"
            "  \"cave\" [label=\"Sea Cave\", URL=\"./cove/rooms/cave.rm\"];\n"
            "  \"dock\" [label=\"The Dock\", URL=\"./cove/rooms/dock.rm\", penwidth=2];\n"
            "  \"grotto\" [label=\"Grotto\", URL=\"./cove/rooms/grotto.rm\"];\n"
            "  \"cellar\" [label=\"cellar (no room file)\", color=red, fontcolor=red];\n"
            "  \"attic\" -> \"cellar\" [label=\"DOWN\"];\n"
            "  \"beach\" -> \"cave\" [label=\"NORTH\"];\n"
            "  \"cave\" -> \"beach\" [label=\"SOUTH\"];\n"
            "  \"cave\" -> \"grotto\" [label=\"DOWN\", style=dashed];\n"
            "  \"dock\" -> \"beach\" [label=\"%P\"];\n"
            "  \"grotto\" -> \"cave\" [label=\"UP\"];\n"
            "}\n");
}

// The ways are those play takes: a "%P" of a description that runs into the end of its file
// is obeyed before the end is reached; a "%P" of a room without "&DESC", whose description is
// then empty, never runs.
TEST(Map, WaysAreThoseTheDescriptionRuns) {
  TempDir dir;
  write_file(dir / "g/int.vor", "[KOVARN]\r\nG\r\nhall\r\n\r\n10\r\n");
  write_file(dir / "g/rooms/hall.rm", "[KOVARN ROOM]\r\nHall\r\n&DESC\r\n%P yard\r\n");
  write_file(dir / "g/rooms/yard.rm", "[KOVARN ROOM]\r\nYard\r\n%P shed\r\n%H\r\nmore\r\n");
  write_file(dir / "g/rooms/shed.rm", "[KOVARN ROOM]\r\nShed\r\n&DESC\r\n%H\r\n");
  const RunResult map = run_author(dir.path(), {"map", "g"});
  EXPECT_EQ(map.status, 0) << map.errors;
  EXPECT_TRUE(kovarn::testing::contains(map.transcript, "\"hall\" -> \"yard\" [label=\"%P\"];"))
      << map.transcript;
  EXPECT_FALSE(kovarn::testing::contains(map.transcript, "\"yard\" -> \"shed\"")) << map.transcript;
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

// What an XML parser finds in an SVG file: "node: TITLE" for each node, "href: URL" for each
// link, "handler: NAME" for each event attribute; "malformed: ..." when it does not parse.
std::string svg_facts(const fs::path& svg) {
  static const char* script = R"(
import sys, xml.etree.ElementTree as tree
try:
    root = tree.parse(sys.argv[1]).getroot()
except tree.ParseError as error:
    print("malformed:", error)
    sys.exit(0)
svg = "{http://www.w3.org/2000/svg}"
for element in root.iter():
    for name, value in element.attrib.items():
        if name.rsplit("}", 1)[-1].lower().startswith("on"):
            print("handler:", name)
        if name.endswith("}href"):
            print("href:", value)
    if element.tag == svg + "g" and element.get("class") == "node":
        print("node:", element.find(svg + "title").text)
)";
  const RunResult parsed = kovarn::testing::run_program(
      "/usr/bin/env", svg.parent_path(), {}, {"python3", "-c", script, svg.string()}, 60);
  EXPECT_EQ(parsed.status, 0) << parsed.errors;
  return parsed.transcript;
}

// The rest of each line of text that starts with start.
std::set<std::string> lines_starting(const std::string& text, std::string_view start) {
  std::set<std::string> found;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.starts_with(start)) found.insert(line.substr(start.size()));
    at = end + 1;
  }
  return found;
}

// Room names and titles that break out of a quoted DOT string, an XML attribute or a relative
// link: the SVG still parses, each room is one node named as its file, every link is a relative
// link to the room's file, percent-encoded, and no attribute is an event handler. Room files
// whose names cannot be used (a ":", a "\") are not read, said on stderr: the GOTOs to them
// lead to rooms without a file, and without a link.
TEST(Map, HostileRoomNamesGiveAWellFormedSvgWithRelativeLinks) {
  const std::vector<std::string> hostile = {"a\"b",
                                            "x<y",
                                            "fish&chips",
                                            "q\" onmouseover=\"alert(1)\" z=\"",
                                            "javascript:alert(1)",
                                            "back\\slash",
                                            "-->"};
  TempDir dir;
  std::string start_room = "[KOVARN ROOM]\r\nThe Clearing\r\n&DESC\r\nHere.\r\n%H\r\n[ACTION]\r\n";
  char label = 'A';
  for (const std::string& name : hostile) {
    start_room += std::string("@") + label++ + "\r\nGOTO " + name + "\r\nEND\r\n";
    write_file(dir / ("g/rooms/" + name + ".rm"),
               "[KOVARN ROOM]\r\n" + name + "\r\n&DESC\r\nThere.\r\n%H\r\n");
  }
  start_room += "@Z\r\nGOTO <gone&\">\r\nEND\r\n";
  write_file(dir / "g/rooms/start.rm", start_room);
  write_file(dir / "g/int.vor", "[KOVARN]\r\nCaf\x82 <&> \"\x01\"\r\nstart\r\n\r\n10\r\n");
  fs::create_directory(dir / "maps");

  const RunResult dot = run_author(dir.path(), {"map", "g"});
  EXPECT_EQ(dot.status, 1);
  EXPECT_EQ(dot.errors, "kovarn-author map: g/rooms/back\\slash.rm: not read: " +
                            describe(EntryFault::bad_name) + "\n" +
                            "kovarn-author map: g/rooms/javascript:alert(1).rm: not read: " +
                            describe(EntryFault::bad_name) + "\n");
  const std::string leaks =
      "suppressions=" + (source_dir() / "tests/author/graphviz.supp").string();
  setenv("LSAN_OPTIONS", leaks.c_str(), 1);
  const RunResult map = run_author(dir.path(), {"map", "g", "--svg", "maps/g.svg"});
  unsetenv("LSAN_OPTIONS");
  ASSERT_EQ(map.status, 1) << map.errors;

  const std::string facts = svg_facts(dir / "maps/g.svg");
  EXPECT_EQ(lines_starting(facts, "malformed: "), std::set<std::string>{});
  EXPECT_EQ(lines_starting(facts, "handler: "), std::set<std::string>{});
  // Node ids are DOT strings: a backslash stays doubled there (its label shows one).
  std::set<std::string> nodes(hostile.begin(), hostile.end());
  nodes.erase("back\\slash");
  nodes.insert({"back\\\\slash", "start", "start marker", "<gone&\">"});
  EXPECT_EQ(lines_starting(facts, "node: "), nodes);
  EXPECT_EQ(lines_starting(facts, "href: "),
            (std::set<std::string>{
                "../g/rooms/a%22b.rm",
                "../g/rooms/fish%26chips.rm",
                "../g/rooms/q%22%20onmouseover%3D%22alert%281%29%22%20z%3D%22.rm",
                "../g/rooms/start.rm",
                "../g/rooms/x%3Cy.rm",
                "../g/rooms/--%3E.rm",
            }));
  // A game folder whose own name would end an XML comment or attribute.
  fs::rename(dir / "g", dir / "x--><y&\"z");
  setenv("LSAN_OPTIONS", leaks.c_str(), 1);
  const RunResult renamed = run_author(dir.path(), {"map", "x--><y&\"z", "--svg", "maps/x.svg"});
  unsetenv("LSAN_OPTIONS");
  EXPECT_EQ(renamed.status, 1);
  const std::string renamed_facts = svg_facts(dir / "maps/x.svg");
  EXPECT_EQ(lines_starting(renamed_facts, "malformed: "), std::set<std::string>{});
  EXPECT_EQ(lines_starting(renamed_facts, "href: ").count("../x--%3E%3Cy%26%22z/rooms/start.rm"),
            1u)
      << renamed_facts;

  // The title in code page 437 as the screen shows it, the control byte as its glyph.
  EXPECT_NE(read_file(dir / "maps/g.svg").find("Caf\u00e9 &lt;&amp;&gt; &quot;\u263a&quot;"),
            std::string::npos);
}

// The starting room of a new game is named "start": it is drawn as a room, with the start
// marker, a node of its own, pointing at it.
TEST(Map, TheStartMarkerIsNeverARoom) {
  TempDir dir;
  ASSERT_EQ(run_author(dir.path(), {"new", "g"}).status, 0);
  const RunResult map = run_author(dir.path(), {"map", "g"});
  ASSERT_EQ(map.status, 0) << map.errors;
  EXPECT_NE(map.transcript.find("  \"start marker\" [shape=point, width=0.15];\n"
                                "  \"start marker\" -> \"start\";\n"),
            std::string::npos)
      << map.transcript;
  EXPECT_NE(map.transcript.find("  \"start\" [label=\"The Clearing\", URL=\"./g/rooms/start.rm\", "
                                "penwidth=2];\n"),
            std::string::npos)
      << map.transcript;
  // A room named like the marker too: the marker takes another id.
  fs::copy_file(dir / "g/rooms/start.rm", dir / "g/rooms/start marker.rm");
  const RunResult both = run_author(dir.path(), {"map", "g"});
  EXPECT_NE(both.transcript.find("  \"start marker'\" -> \"start\";\n"), std::string::npos)
      << both.transcript;
}

// map --svg and pictures never write into the game folder they read, through a link either.
TEST(Map, OutputsInsideTheGameFolderAreRefused) {
  TempDir dir;
  dir.copy_fixture("author_cove");
  fs::create_directory_symlink("cove/gfx", dir / "pictures_link");
  const auto before = [&] {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "cove")) {
      listing += entry.path().string() + "\n";
      if (entry.is_regular_file()) listing += read_file(entry.path());
    }
    return listing;
  };
  const std::string game = before();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"map", "cove", "--svg", "cove/map.svg"}, "cove/map.svg is inside the game folder cove"},
      {{"map", "cove/", "--svg", "cove/rooms/dock.rm"}, "is inside the game folder"},
      {{"map", "cove", "--svg", "pictures_link/map.svg"}, "is inside the game folder"},
      {{"pictures", "cove", "cove/gfx/sheet.png"}, "is inside the game folder cove"},
      {{"pictures", "./cove", "pictures_link/sheet.png"}, "is inside the game folder"},
  };
  for (const Case& each : cases) {
    const RunResult run = run_author(dir.path(), each.args);
    EXPECT_EQ(run.status, 1) << each.args[3];
    EXPECT_NE(run.errors.find(each.says), std::string::npos) << run.errors;
    EXPECT_EQ(before(), game) << each.args[3];
  }
  EXPECT_EQ(run_author(dir.path(), {"pictures", "cove", "sheet.png"}).status, 0);
}

TEST(New, MakesAGameThatPassesCheckAndItsWalkthrough) {
  TempDir dir;
  RunResult made = run_author(dir.path(), {"new", "meadow"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(run_author(dir.path(), {"new", "meadow"}).status, 1);  // it exists now
  EXPECT_EQ(run_author(dir.path(), {"new", "Big Game"}).status, 1);
  const RunResult check = run_author(dir.path(), {"check", "meadow"});
  EXPECT_EQ(check.status, 0);
  // No finding; the summary says how far the short search over the game's states went.
  EXPECT_EQ(check.transcript.rfind("meadow: 0 errors, 0 warnings, 0 notes; explored ", 0), 0u)
      << check.transcript;
  EXPECT_NE(check.transcript.find(", complete, in "), std::string::npos) << check.transcript;
  EXPECT_EQ(std::count(check.transcript.begin(), check.transcript.end(), '\n'), 1)
      << check.transcript;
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
