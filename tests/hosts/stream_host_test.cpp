// The stream front end's key rules over a pipe, and the two screen dumps.
#include "hosts/stream/stream_host.h"

#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/screen.h"
#include "hosts/stream/screen_dump.h"
#include "support/support.h"

namespace kovarn {
namespace {

// A pipe whose read end feeds a StreamHost and whose write end the test types into; the
// transcript goes to a second pipe.
class Pipes {
 public:
  Pipes() {
    if (pipe(keys_) != 0 || pipe(out_) != 0) throw std::runtime_error("pipe");
  }
  // Skips a descriptor that end_input() has already closed and marked with -1.
  ~Pipes() {
    for (int fd : {keys_[0], keys_[1], out_[0], out_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  int key_source() const { return keys_[0]; }
  int transcript_sink() const { return out_[1]; }
  // The assertion needs a function that returns void, and its failure leaves only this function:
  // the test goes on after a failed write.
  void type(std::string_view bytes) {
    ASSERT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // A reader sees the end of input only when every write end is closed, and this is the only one.
  // The -1 keeps the destructor from closing the number again, which might by then belong to
  // another file.
  void end_input() {
    close(keys_[1]);
    keys_[1] = -1;
  }
  // What the host has written to the transcript so far, without waiting for more.
  std::string transcript_written() {
    std::string text;
    char buffer[4096];
    // A poll with a timeout of 0 returns at once, so the loop drains what is there and stops.
    // Without it, read() would block on an empty pipe, as the write end stays open.
    for (pollfd ready{out_[0], POLLIN, 0}; poll(&ready, 1, 0) > 0;) {
      ssize_t n = read(out_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int keys_[2];
  int out_[2];
};

// Runs the action and gives the status carried by the ProgramEnd it throws. Any other exception
// passes through and fails the test. If the action returns, the failure is recorded and the status
// returned is only a filler.
ExitStatus status_of_end(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  ADD_FAILURE() << "the program did not end";
  return ExitStatus::normal;
}

TEST(StreamHostKeys, EachByteIsOneKeyAndEveryLineEndOneEnter) {
  struct Case {
    std::string input;
    std::vector<std::string> keys;
  };
  // Only CR followed by LF counts as one Enter: "\n\r" is two, and "\r\r\n\n" is three, the middle
  // one being the pair. The last input gives its length because it holds a NUL, and {'\0'} is a
  // key of one NUL, unlike "", which means no key.
  const std::vector<Case> cases = {
      {"ab", {"a", "b"}},
      {"a\rb", {"a", "\r", "b"}},
      {"a\nb", {"a", "\r", "b"}},
      {"a\r\nb", {"a", "\r", "b"}},
      {"\r\r\n\n", {"\r", "\r", "\r"}},
      {"\n\r", {"\r", "\r"}},
      {std::string("\x03\x08\x09\x1b\0\xff", 6), {"\x03", "\b", "\t", "\x1b", {'\0'}, "\xff"}},
  };
  for (const Case& c : cases) {
    Pipes pipes;
    StreamHost host(pipes.key_source(), pipes.transcript_sink(), false);
    pipes.type(c.input);
    pipes.end_input();
    std::vector<std::string> keys;
    // With the input ended, poll_key() in this mode keeps returning "", and that ends the loop.
    for (std::string key; !(key = host.poll_key()).empty();) keys.push_back(key);
    EXPECT_EQ(keys, c.keys) << "input " << ::testing::PrintToString(c.input);
  }
}

TEST(StreamHostKeys, LfOfACrLfArrivingLaterStillBelongsToTheEnter) {
  Pipes pipes;
  StreamHost host(pipes.key_source(), pipes.transcript_sink(), false);
  pipes.type("x\r");
  EXPECT_EQ(host.read_key(), "x");
  EXPECT_EQ(host.read_key(), "\r");
  // The Enter was handed out without waiting to see whether an LF follows, so the host has to
  // remember the CR across calls.
  EXPECT_EQ(host.poll_key(), "");
  pipes.type("\ny");
  // One poll drops the late LF and goes on to the next byte. Returning "" for the LF would look as
  // if nothing had been typed.
  EXPECT_EQ(host.poll_key(), "y");
  EXPECT_EQ(host.poll_key(), "");
}

TEST(StreamHostKeys, PollNeverWaitsAndWaitKeyTakesNothing) {
  Pipes pipes;
  StreamHost host(pipes.key_source(), pipes.transcript_sink(), false);
  EXPECT_EQ(host.poll_key(), "");  // nothing typed yet: returns at once
  pipes.type("q");
  host.wait_key();
  // Had the first wait taken the "q", this second one would block for good, as nothing more is
  // typed.
  host.wait_key();
  EXPECT_EQ(host.poll_key(), "q");
  pipes.end_input();
  EXPECT_EQ(host.poll_key(), "");  // the end of input does not end a poll
  EXPECT_EQ(host.poll_key(), "");
}

TEST(StreamHostKeys, EndOfInputEndsEveryWaitForAKey) {
  struct Case {
    const char* name;
    std::string input;
    // How many keys to read first so that none is left when the wait begins. In the last case the
    // LF still lies in the pipe: the descriptor is readable, yet no key will come, and the wait
    // must end all the same.
    int keys_before;
    std::function<void(StreamHost&)> wait;
  };
  const std::vector<Case> cases = {
      {"wait_key", "", 0, [](StreamHost& host) { host.wait_key(); }},
      {"read_key", "ab", 2, [](StreamHost& host) { host.read_key(); }},
      {"wait_key with only the LF of a CR LF left", "\r\n", 1,
       [](StreamHost& host) { host.wait_key(); }},
  };
  for (const Case& c : cases) {
    Pipes pipes;
    StreamHost host(pipes.key_source(), pipes.transcript_sink(), false);
    pipes.type(c.input);
    pipes.end_input();
    for (int i = 0; i < c.keys_before; ++i) host.read_key();
    EXPECT_EQ(status_of_end([&] { c.wait(host); }), ExitStatus::input_ended) << c.name;
  }
}

TEST(StreamHostKeys, EditorModePollTakesTheNextKeyAndEndsWithTheInput) {
  Pipes pipes;
  // The last argument turns on the editor mode. Polling then ends the program at the end of input,
  // where the other mode returns "" forever; the leftover LF after the Enter does not count as a
  // key.
  StreamHost host(pipes.key_source(), pipes.transcript_sink(), true);
  pipes.type("wd\r\n");
  pipes.end_input();
  EXPECT_EQ(host.poll_key(), "w");
  EXPECT_EQ(host.poll_key(), "d");
  EXPECT_EQ(host.poll_key(), "\r");
  EXPECT_EQ(status_of_end([&] { host.poll_key(); }), ExitStatus::input_ended);
}

TEST(StreamHostTranscript, WrittenOutBeforeEveryWaitAndAtTheEnd) {
  Pipes pipes;
  {
    StreamHost host(pipes.key_source(), pipes.transcript_sink(), false);
    host.transcript("Name? ");
    EXPECT_EQ(host.poll_key(), "");
    EXPECT_EQ(pipes.transcript_written(), "");  // gathered while nothing waits
    // Typed before the wait, so that wait_key() finds a key and returns.
    pipes.type("k");
    host.wait_key();
    EXPECT_EQ(pipes.transcript_written(), "Name? ");
    // Takes the "k" away, so the later read_key() finds only the end of input.
    host.read_key();
    host.transcript("line\n\a");
    pipes.end_input();
    EXPECT_EQ(status_of_end([&] { host.read_key(); }), ExitStatus::input_ended);
    // The text must be out before ProgramEnd is thrown, as no later wait would write it.
    EXPECT_EQ(pipes.transcript_written(), "line\n\a");
    // Nothing waits after this, so only the host's destructor at the end of the block can write it
    // out.
    host.transcript("after");
  }
  EXPECT_EQ(pipes.transcript_written(), "after");
}

TEST(StreamHostTranscript, WrittenOutOnce64KiBHaveGathered) {
  Pipes pipes;
  StreamHost host(pipes.key_source(), pipes.transcript_sink(), false);
  // One byte short of the threshold: 65,535 bytes stay gathered and the next one sends them all.
  // The 64 KiB fit into a Linux pipe of default size, so the host's write does not block although
  // nobody is reading yet.
  const std::string most(64 * 1024 - 1, 'a');
  host.transcript(most);
  EXPECT_EQ(pipes.transcript_written(), "");
  host.transcript("b");  // 64 KiB now: out before any wait
  EXPECT_EQ(pipes.transcript_written(), most + "b");
}

// A screen with text in several colours, a figure and a scrolled window.
Screen sample_screen() {
  Screen screen;
  screen.print_text("Top left", true);
  // Changed after the first print, so "Top left" keeps colour 15 and only the corner text gets 14.
  screen.set_colour(14);
  // Rows and columns count from 1: the eight characters fill columns 73 to 80 of row 30, up to the
  // very last cell. The test then expects them still there, so printing in that cell must not
  // scroll the screen.
  screen.locate(30, 73);
  screen.print_text("Corner!!", false);
  screen.write_cell(2, 80, 0xDB, 12);
  // The line crosses the whole screen and ends in the top row, yet the text dump still expects
  // spaces there. Figures change pixels, not cells, and show only in the PNG.
  screen.draw_line(0, 479, 639, 0, 9);
  screen.fill_box(100, 100, 103, 101, 4);
  return screen;
}

TEST(ScreenDump, CellsThenColoursEightyByThirtyEach) {
  Screen screen = sample_screen();
  std::string dump = screen_dump_text(screen);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < dump.size();) {
    std::size_t end = dump.find('\n', start);
    // Besides checking the final LF, this stops the loop: with end at npos, start would wrap round
    // to 0 and the same text be split again without end.
    ASSERT_NE(end, std::string::npos) << "the last line has no LF";
    lines.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 60u);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(lines[0], "Top left" + std::string(72, ' '));
  EXPECT_EQ(lines[1].back(), '\xdb');
  EXPECT_EQ(lines[29].substr(72), "Corner!!");
  EXPECT_EQ(lines[30], std::string(8, 'f') + std::string(72, '0'));
  EXPECT_EQ(lines[31].back(), 'c');
  EXPECT_EQ(lines[59], std::string(72, '0') + std::string(8, 'e'));
  for (std::size_t i = 30; i < 60; ++i) {
    EXPECT_EQ(lines[i].find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

// Reads a PNG held in memory with libpng: one byte per pixel and the palette.
struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> pixels;
};

// Returns false when libpng reports an error. libpng does so by a jump back to the setjmp below,
// not by a return value, so every call after it may end up there.
bool decode_png(const std::string& bytes, DecodedPng& out) {
  struct Source {
    const std::string* bytes;
    std::size_t pos;
  } source{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The order matters: png_jmpbuf needs a valid png, and a non-null info implies one. Reached the
  // first time, setjmp gives 0 and decoding goes on; after an error it gives non-zero and the
  // structures are freed here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    // png_error does not return, so the copy below never reads past the end of the string.
    if (s->pos + length > s->bytes->size()) png_error(p, "truncated");
    std::copy_n(s->bytes->data() + s->pos, length, data);
    s->pos += length;
  });
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  // The depth as stored in the file, read before the unpacking below is set up.
  out.bit_depth = png_get_bit_depth(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  // Stays 0 if the image has no palette, and the loop then adds nothing.
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) {
    out.palette.push_back(std::uint32_t{colours[i].red} << 16 |
                          std::uint32_t{colours[i].green} << 8 | colours[i].blue);
  }
  // Spreads pixels stored several to a byte out to one byte each, which the size of out.pixels
  // relies on. It must be asked for before png_read_update_info, which fixes the row layout for
  // the reads that follow.
  png_set_packing(png);
  png_read_update_info(png, info);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y)
    png_read_row(png, &out.pixels[y * out.width], nullptr);
  // Reads on to the closing chunk, so a file cut off after its last row is also reported as bad.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST(ScreenPng, HoldsEveryPixelInTheStandardPalette) {
  Screen screen = sample_screen();
  DecodedPng png;
  ASSERT_TRUE(decode_png(png_bytes(screen), png));
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  // The order of the palette counts too: only with equal palettes can a pixel's index in the file
  // be compared directly with screen.pixel() below.
  EXPECT_EQ(png.palette,
            std::vector<std::uint32_t>(Screen::palette.begin(), Screen::palette.end()));
  // Counted and checked once at the end, so a wrong picture gives one failure and not up to
  // 307,200.
  std::size_t differences = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (png.pixels[static_cast<std::size_t>(y) * 640 + x] != screen.pixel(x, y)) ++differences;
    }
  }
  EXPECT_EQ(differences, 0u);
  EXPECT_EQ(png.pixels[101 * 640 + 103], 4);  // the fill's corner, as a spot check
  EXPECT_EQ(png.pixels[479 * 640 + 0], 9);
}

TEST(ScreenFiles, ReplacedWholeAndRefusedWhereTheyCannotBeWritten) {
  testing::TempDir dir;
  Screen screen = sample_screen();
  // Old files lie at both names, so equality below shows that nothing of them remains.
  testing::write_file(dir / "screen.txt", "old");
  testing::write_file(dir / "screen.png", "old");
  ASSERT_TRUE(write_screen_dump(screen, dir / "screen.txt"));
  ASSERT_TRUE(write_png(screen, dir / "screen.png"));
  EXPECT_EQ(testing::read_file(dir / "screen.txt"), screen_dump_text(screen));
  EXPECT_EQ(testing::read_file(dir / "screen.png"), png_bytes(screen));
  // The folder does not exist, and the writer must report that instead of creating it.
  EXPECT_FALSE(write_screen_dump(screen, dir / "missing" / "screen.txt"));
  EXPECT_FALSE(write_png(screen, dir / "missing" / "screen.png"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 2u);  // no scratch file left behind
}

}  // namespace
}  // namespace kovarn
