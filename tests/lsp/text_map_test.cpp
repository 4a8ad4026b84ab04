// The editor's Unicode text and kovarn's code page 437 bytes: the bytes each character becomes,
// and a byte column as a position in each encoding and back, on lines mixing ASCII, letters
// code page 437 has, and characters it lacks (kept as UTF-8, as check reports them).
#include "author/lsp/text_map.h"

#include <gtest/gtest.h>

namespace kovarn::author::lsp {
namespace {

TEST(TextMap, TextBecomesCodePage437AndBack) {
  EXPECT_EQ(bytes_of_text("SAY caf\xC3\xA9"), "SAY caf\x82");          // é
  EXPECT_EQ(bytes_of_text("\xE2\x96\x91"), "\xB0");                    // ░
  EXPECT_EQ(bytes_of_text("a\xF0\x9D\x84\x9E"), "a\xF0\x9D\x84\x9E");  // no byte: kept
  EXPECT_EQ(text_of_bytes("SAY caf\x82"), "SAY caf\xC3\xA9");
  EXPECT_EQ(bytes_of_text(text_of_bytes("\x80\x9B\xE1\xFE")), "\x80\x9B\xE1\xFE");
}

TEST(TextMap, ColumnsAndPositionsInEachEncoding) {
  // "é" one byte, 2 UTF-8 bytes, 1 UTF-16 unit; the clef 4 kept bytes, 4 UTF-8 bytes, 2 units.
  const std::string line = "\xC3\xA9x\xF0\x9D\x84\x9Ey";
  struct Case {
    Encoding encoding;
    std::size_t column, position;
  };
  const Case cases[] = {
      {Encoding::utf8, 1, 2}, {Encoding::utf16, 1, 1}, {Encoding::utf32, 1, 1},
      {Encoding::utf8, 2, 3}, {Encoding::utf16, 2, 2}, {Encoding::utf32, 2, 2},
      {Encoding::utf8, 6, 7}, {Encoding::utf16, 6, 4}, {Encoding::utf32, 6, 3},
      {Encoding::utf8, 7, 8}, {Encoding::utf16, 7, 5}, {Encoding::utf32, 7, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(encoding_name(c.encoding)) + " column " + std::to_string(c.column));
    EXPECT_EQ(position_of_column(line, c.column, c.encoding), c.position);
    EXPECT_EQ(column_of_position(line, c.position, c.encoding), c.column);
  }
  EXPECT_EQ(line_length(line, Encoding::utf16), 5u);
  EXPECT_EQ(position_of_column(line, 99, Encoding::utf8), line.size());
  EXPECT_EQ(offset_of_position(line, 2, Encoding::utf16), 3u);
}

TEST(TextMap, LinesEndAtCrLfCrAndLf) {
  const std::vector<std::string_view> lines = split_lines("a\r\nb\rc\nd\r\n");
  EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c", "d", ""}));
}

TEST(TextMap, FileUris) {
  EXPECT_EQ(uri_of_path("/games/my game/rooms/caf\xC3\xA9.rm"),
            "file:///games/my%20game/rooms/caf%C3%A9.rm");
  EXPECT_EQ(path_of_uri("file:///games/my%20game/rooms/caf%C3%A9.rm"),
            "/games/my game/rooms/caf\xC3\xA9.rm");
  EXPECT_EQ(path_of_uri("file://localhost/a/b"), "/a/b");
  EXPECT_EQ(path_of_uri("file://elsewhere/a"), "");
  EXPECT_EQ(path_of_uri("untitled:Untitled-1"), "");
  EXPECT_EQ(path_of_uri("file:///a%2"), "/a%2");
}

}  // namespace
}  // namespace kovarn::author::lsp
