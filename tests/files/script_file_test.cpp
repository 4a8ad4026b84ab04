// The script file reader (line ends, NUL, Ctrl-Z, rewind), the field read and replace_file.
#include "files/script_file.h"
#include "files/file_writes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn {
namespace {

using kovarn::testing::read_file;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

using namespace std::string_literals;

// Writes to the same name "file" on every call, so a second call with the same folder replaces the
// content that an earlier ScriptFile was opened on.
ScriptFile open_with(const TempDir& dir, std::string_view content) {
  write_file(dir / "file", content);
  std::optional<ScriptFile> file = ScriptFile::open((dir / "file").string());
  // Throwing ends the test here; going on would dereference an empty optional.
  if (!file) throw std::runtime_error("cannot open the test file");
  return std::move(*file);
}

// Collects lines until at_end(). Since at_end() is asked before each read, value() throws if it
// promises a line that read_line() then does not give. The read after the end must give nullopt,
// not an empty line.
std::vector<std::string> all_lines(ScriptFile& file) {
  std::vector<std::string> lines;
  while (!file.at_end()) lines.push_back(file.read_line().value());
  EXPECT_EQ(file.read_line(), std::nullopt);
  return lines;
}

struct LinesCase {
  std::string content;
  std::vector<std::string> lines;
};

TEST(ScriptFile, SplitsLinesAtCarriageReturns) {
  // A CR ends a line and takes at most one LF with it: "a\r\r\nb" holds an empty line between two
  // ends, and in "a\r\n\nb" the second LF starts the next line. NULs vanish before lines are
  // split, so CR NUL LF is still one line end and a file of NULs has no line. After 0x1a nothing
  // is read, even between a CR and its LF.
  const LinesCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"\r\n", {""}},
      {"one\r\n\r\n", {"one", ""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb", {"a", "\nb"}},
      {"one\ntwo\n", {"one\ntwo\n"}},
      {"\n", {"\n"}},
      {"a\0b\0\r\0\nc\0"s, {"ab", "c"}},
      {"\0\0\0"s, {}},
      {"one\r\ntwo\x1a\r\nthree\r\n", {"one", "two"}},
      {"one\r\x1a\n", {"one"}},
      {"\x1a"
       "text",
       {}},
      {"a\0\x1a"
       "b\0"s,
       {"a"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    ScriptFile file = open_with(dir, c.content);
    EXPECT_EQ(all_lines(file), c.lines) << ::testing::PrintToString(c.content);
  }
}

TEST(ScriptFile, PeekAndGetSeeTheSameCharacters) {
  TempDir dir;
  // The literal is cut after \x1a because a hex escape takes every hex digit that follows, and the
  // "b" would become part of it. The s suffix keeps the NUL from ending the string.
  ScriptFile file = open_with(dir,
                              "a\0\xff\r\n\x1a"s
                              "b");
  EXPECT_EQ(file.peek(), 'a');
  EXPECT_EQ(file.get(), 'a');
  // The NUL before this byte is passed over. 0xff must come back as 255: read as a signed char it
  // would be -1, which stands for the end.
  EXPECT_EQ(file.get(), 0xff);
  EXPECT_EQ(file.get(), '\r');
  EXPECT_EQ(file.peek(), '\n');
  // Single characters come unchanged, CR and LF one by one; only reading by line joins them into
  // one line end.
  EXPECT_EQ(file.get(), '\n');
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(file.peek(), -1);
  EXPECT_EQ(file.get(), -1);
}

TEST(ScriptFile, RewindGoesBackToTheFirstByte) {
  TempDir dir;
  ScriptFile file = open_with(dir,
                              "first\r\nsecond\x1a"
                              "hidden\r\n");
  EXPECT_EQ(all_lines(file), (std::vector<std::string>{"first", "second"}));
  // The end was reached at the 0x1a, not at the last byte on disk. Rewinding has to forget that
  // end as well as move back, or the next read would give nothing.
  file.rewind();
  EXPECT_EQ(file.read_line(), "first");
  file.rewind();
  EXPECT_EQ(all_lines(file), (std::vector<std::string>{"first", "second"}));

  // A file larger than one read piece: rewound halfway and after its end.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\r\n";
  ScriptFile large = open_with(dir, big);
  for (int i = 0; i < 15000; ++i) large.read_line();
  large.rewind();
  EXPECT_EQ(large.read_line(), "line 0");
  EXPECT_EQ(all_lines(large).size(), 19999u);
  large.rewind();
  EXPECT_EQ(large.read_line(), "line 0");
}

TEST(ScriptFile, ReadsLinesOfAnyLength) {
  TempDir dir;
  const std::string long_line(10 * 1024 * 1024 + 7, 'x');
  // Line ends and NULs placed across the 64 KiB piece borders.
  std::string content = long_line + "\r\n";
  // Places the CR on the last byte of a piece and its LF on the first of the next. The content so
  // far is 10,485,769 bytes, 9 past a border, so 65,526 times 'y' leaves room for just the CR. A
  // reader that forgot the CR at the border would put the LF at the start of the next line.
  content += std::string(65536 - content.size() % 65536 - 1, 'y') + "\r\n";
  // The run of NULs is longer than a piece, so "z" and "w" come from different pieces and must
  // still join into one line.
  content += "z\0"s + std::string(65536, '\0') + "w\r";
  ScriptFile file = open_with(dir, content);
  EXPECT_EQ(file.read_line(), long_line);
  const std::optional<std::string> second = file.read_line();
  ASSERT_TRUE(second);
  // No byte other than 'y' may be in the line, so a CR left in at the border would show here.
  EXPECT_EQ(second->find_first_not_of('y'), std::string::npos);
  EXPECT_EQ(file.read_line(), "zw");
  EXPECT_TRUE(file.at_end());
}

TEST(ScriptFile, OpenRefusesMissingFilesAndFolders) {
  TempDir dir;
  EXPECT_FALSE(ScriptFile::open((dir / "missing").string()));
  EXPECT_FALSE(ScriptFile::open((dir / "missing/int.vor").string()));
  // On POSIX systems a folder can be opened for reading, so refusing one takes a check of the file
  // type, not just a successful open.
  EXPECT_FALSE(ScriptFile::open(dir.path().string()));
}

// A read that fails is a failure, never the end of the file: /proc/self/mem is a regular file
// whose first page cannot be read (an I/O error), where a reader taking the failure for the end
// would see an empty file.
TEST(ScriptFile, AFailedReadIsNoEndOfTheFile) {
  std::optional<ScriptFile> file = ScriptFile::open("/proc/self/mem");
  ASSERT_TRUE(file.has_value());
  try {
    (void)file->at_end();
    FAIL() << "the failed read was taken for the end of the file";
  } catch (const ScriptReadError& error) {
    EXPECT_EQ(error.code(), std::errc::io_error);
    EXPECT_NE(std::string(error.what()).find("cannot read /proc/self/mem"), std::string::npos)
        << error.what();
  }
  EXPECT_THROW((void)read_script_line(*file), ScriptReadError);
}

TEST(ScriptFile, MovedFileKeepsItsPosition) {
  TempDir dir;
  ScriptFile file = open_with(dir, "a\r\nb\r\n");
  EXPECT_EQ(file.read_line(), "a");
  // The move comes after a read, so bytes already fetched but not yet handed out have to go along
  // with the open file; otherwise "b" would be lost.
  ScriptFile moved = std::move(file);
  EXPECT_EQ(moved.read_line(), "b");
  EXPECT_TRUE(moved.at_end());
}

TEST(ReadScriptLine, PassesOverCommentLines) {
  TempDir dir;
  // Only a '#' in the first column makes a comment: the line that starts with a space is returned
  // whole. An empty line is a line and comes back as "", which callers must keep apart from
  // nullopt, the end. The last "##" is passed over and leaves nothing to return.
  ScriptFile file =
      open_with(dir, "# made by hand\r\n[KOVARN]\r\n#\r\n\r\n #not a comment\r\n##\r\n");
  EXPECT_EQ(read_script_line(file), "[KOVARN]");
  EXPECT_EQ(read_script_line(file), "");
  EXPECT_EQ(read_script_line(file), " #not a comment");
  EXPECT_EQ(read_script_line(file), std::nullopt);
  EXPECT_EQ(read_script_line(file), std::nullopt);
}

TEST(ReadScriptLine, PassesOverLongCommentLines) {
  TempDir dir;
  // Each comment is longer than three 64 KiB pieces, and only its first piece holds the '#'. The
  // later pieces must still count as the same comment and not as a line of 'c'.
  const std::string comment = "#" + std::string(200000, 'c');
  ScriptFile file = open_with(dir, comment + "\r\n" + comment + "\r\nkept\r\n" + comment);
  EXPECT_EQ(read_script_line(file), "kept");
  EXPECT_EQ(read_script_line(file), std::nullopt);
}

TEST(ReadScriptLine, EndsWhenOnlyCommentsAreLeft) {
  TempDir dir;
  // The last comment has neither text nor a line end. It must be used up as well, so that at_end()
  // is true after the failed read.
  ScriptFile file = open_with(dir, "# one\r\n# two\r\n#");
  EXPECT_EQ(read_script_line(file), std::nullopt);
  EXPECT_TRUE(file.at_end());
}

// The search as reading line after line does it, to hold find_script_line to.
struct Found {
  bool found;
  std::size_t lines_read;
  // The line read right after the search, which shows where the search left the file. It is
  // nullopt when nothing is left.
  std::optional<std::string> next;
  bool operator==(const Found&) const = default;
};
// Stops at the first match without reading past it, since found is tested before the next read.
// The read itself can still fail after at_end() said no, when only comments are left. lines_read
// is taken before the closing read_line(), which moves the file on.
Found search_line_by_line(ScriptFile& file, std::string_view text) {
  std::string line;
  bool found = false;
  while (!found && !file.at_end() && read_script_line(file, line)) found = line == text;
  const std::size_t lines_read = file.lines_read();
  return {found, lines_read, file.read_line()};
}
// Takes the same three measures in the same order as search_line_by_line, so the two results can
// be compared whole.
Found search_found(ScriptFile& file, std::string_view text) {
  const bool found = find_script_line(file, text);
  const std::size_t lines_read = file.lines_read();
  return {found, lines_read, file.read_line()};
}

TEST(FindScriptLine, FindsWhatReadingLineByLineFinds) {
  const std::string padding(70000, 'p');  // makes the file on disk be read in two pieces
  // Each text is looked for from the first byte. In "x\r\n\r\n#c\r\nafter\r\n" the empty text
  // matches the second line, and the line that follows is then "#c", because the closing
  // read_line() does not pass over comments.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\r\n@GO\r\nGOTO x\r\n", "@GO"},
      {"a\r@GO\rnext\r", "@GO"},            // CR alone ends a line
      {"a\r\n\n@GO\r\nnext", "@GO"},        // a second LF starts the next line
      {"#@GO\r\n@GO\r\nnext\r\n", "#@GO"},  // a comment line is never the one found
      {"x\r\n\r\n#c\r\nafter\r\n", ""},     // an empty line can be looked for
      {"a\r\n@GOX\r\n@G\r\n", "@GO"},       // only a whole line matches
      {"a\r\nb\r\n@GO", "@GO"},             // the last line without a line end
      {"a\r\nb\r\n", "@GO"},                // not there
      {"", "@GO"},
      {padding + "\r\n@GO\r\nEND\r\n", "@GO"},  // found after the first piece
      {"@GO\r\n" + padding + "\r\n", "END"},    // not found, over two pieces
  };
  TempDir dir;
  for (const auto& [content, text] : cases) {
    SCOPED_TRACE(content.substr(0, 40) + " / " + text);
    // Every search moves its file, so the plain search and the fast one each get their own. The
    // plain result then serves as the measure for the search in memory, on disk and on disk after
    // a rewind.
    ScriptFile expected = ScriptFile::from_text(content);
    ScriptFile in_memory = ScriptFile::from_text(content);
    const Found wanted = search_line_by_line(expected, text);
    EXPECT_EQ(search_found(in_memory, text), wanted);
    ScriptFile on_disk = open_with(dir, content);
    EXPECT_EQ(search_found(on_disk, text), wanted);
    on_disk.rewind();  // read whole now, or in pieces again
    EXPECT_EQ(search_found(on_disk, text), wanted);
  }
}

struct FieldCase {
  std::string content;
  std::vector<std::optional<std::string>> fields;  // read in turn, the last one usually nullopt
};

TEST(ReadField, FollowsTheFieldReadRule) {
  // A comma or a line end closes a field. Spaces, tabs and LFs before it are skipped, spaces after
  // it are dropped, but a tab there stays: "cave\t \r\n" gives "cave\t". An LF inside an unquoted
  // field vanishes. Quotes keep commas and line ends, and a missing closing quote runs to the end
  // of the file. After the closing quote, spaces and one comma are passed over; other text there
  // starts the next field, so "\"a\"b,c" gives a, b and c.
  const FieldCase cases[] = {
      {"", {std::nullopt}},
      {"cave\r\n", {"cave", std::nullopt}},
      {"a,b\r\nc", {"a", "b", "c", std::nullopt}},
      {"  \t\ncave  \r\n", {"cave", std::nullopt}},
      {"cave\t \r\n", {"cave\t", std::nullopt}},
      {"ca\nve\r\n", {"cave", std::nullopt}},
      {"\"a, b\"\r\nnext", {"a, b", "next", std::nullopt}},
      {"\"a\" ,b", {"a", "b", std::nullopt}},
      {"\"two\r\nlines\"\r\n", {"two\r\nlines", std::nullopt}},
      {"\"open", {"open", std::nullopt}},
      {"\"a\"b,c", {"a", "b", "c", std::nullopt}},
      {"\r\n\r\n", {"", "", std::nullopt}},
      {",,", {"", "", std::nullopt}},
      {"a\r\n\nb", {"a", "b", std::nullopt}},
      {"a\r\rb", {"a", "", "b", std::nullopt}},
      {" 7 \r\ncave\r\n 12 \r\n", {"7", "cave", "12", std::nullopt}},
      {"300 120 041 001 015\r\n", {"300 120 041 001 015", std::nullopt}},
      {"last   ", {"last", std::nullopt}},
      {"a\r\n   ", {"a", std::nullopt}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    ScriptFile file = open_with(dir, c.content);
    // All fields come from one open file, so each read also checks that the one before it stopped
    // at the right byte. In ",," two commas close two empty fields, and no third follows.
    for (const auto& expected : c.fields) {
      EXPECT_EQ(read_field(file), expected) << ::testing::PrintToString(c.content);
    }
  }
}

TEST(ReplaceFile, ReplacesTheWholeContent) {
  TempDir dir;
  const std::string path = (dir / "inv").string();
  const std::string scratch = (dir / "tmpinv").string();
  write_file(path, "old\r\n");
  ASSERT_TRUE(replace_file(path, scratch, "new\r\nlines\r\n"));
  EXPECT_EQ(read_file(path), "new\r\nlines\r\n");
  EXPECT_FALSE(std::filesystem::exists(scratch));
  // The target need not exist beforehand, and empty content makes an empty file.
  ASSERT_TRUE(replace_file((dir / "fresh").string(), scratch, ""));
  EXPECT_EQ(read_file(dir / "fresh"), "");
}

// Working files are not flushed, and are swapped into place where the file system can: the same
// result, the same failures.
TEST(ReplaceFile, UnflushedReplacesAndFailsAlike) {
  TempDir dir;
  const auto scratch = dir / "tmpinv";
  write_file(dir / "inv", "old\r\n");
  ASSERT_TRUE(replace_file(dir / "inv", scratch, "new\r\n", Durability::unflushed));
  EXPECT_EQ(read_file(dir / "inv"), "new\r\n");
  ASSERT_TRUE(replace_file(dir / "fresh", scratch, "x", Durability::unflushed));
  EXPECT_EQ(read_file(dir / "fresh"), "x");
  std::filesystem::create_directories(dir / "folder/inside");
  // On Linux two names can be exchanged even when one of them is a folder. A swap alone would
  // therefore put the new file in the folder's place, and the call must refuse this just as a
  // plain rename does.
  EXPECT_FALSE(replace_file(dir / "folder", scratch, "new", Durability::unflushed));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
  EXPECT_FALSE(std::filesystem::exists(scratch));
}

TEST(ReplaceFile, FailureLeavesTheOldFileAndNoScratch) {
  TempDir dir;
  const std::string path = (dir / "inv").string();
  write_file(path, "old\r\n");
  // The scratch file cannot be created.
  EXPECT_FALSE(replace_file(path, (dir / "missing/tmpinv").string(), "new"));
  EXPECT_EQ(read_file(path), "old\r\n");
  // A missing parent folder of the scratch file is not created on the way.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // The rename fails: the target is a folder that is not empty.
  std::filesystem::create_directories(dir / "folder/inside");
  EXPECT_FALSE(replace_file((dir / "folder").string(), (dir / "tmpinv").string(), "new"));
  // Here the scratch file was already written when the rename failed, so the call has to remove it
  // itself.
  EXPECT_FALSE(std::filesystem::exists(dir / "tmpinv"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
}

}  // namespace
}  // namespace kovarn
