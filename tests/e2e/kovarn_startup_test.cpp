// kovarn's start-up through kovarn-run: the welcome picture, the banner, the game prompt with
// its answers, the "Try again" question and the missing welcome picture.
#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn {
namespace {

using kovarn::testing::read_file;
using kovarn::testing::run_kovarn;
using kovarn::testing::RunResult;
using kovarn::testing::TempDir;

const std::string banner = "Kovarn v0.30b - the illustrated text adventure kit\n";
const std::string game_prompt = "What game should I load? (`quit` to quit) ";
const std::string try_again = "Game not recognized. Try again? (Y/N) ";
// The leading newline leaves an empty line between the echoed answer and the message.
const std::string redo = "\nRedo from start\n";

// Every file and folder below dir with its size and modification time.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // The time is kept beside the size so that rewriting a file with the same bytes can show as a
    // change too.
    const auto when = entry.last_write_time().time_since_epoch().count();
    // Folders get size 0, since file_size gives no portable result for them.
    const auto size = entry.is_regular_file() ? entry.file_size() : 0;
    entries[std::filesystem::relative(entry.path(), dir).string()] =
        std::to_string(size) + "@" + std::to_string(when);
  }
  return entries;
}

TEST(KovarnStartup, QuitInAnyCaseEndsAtOnceAndTouchesNoFile) {
  for (std::string answer : {"quit", "Quit", "  QUIT  ", "qUiT"}) {
    TempDir dir;
    dir.copy_fixture("startup_unrecognized");
    // Taken after the fixture is copied, so that differences can come from the run alone.
    const auto before = snapshot(dir.path());
    RunResult run = run_kovarn(dir.path(), answer + "\r");
    EXPECT_EQ(run.status, 0) << answer;
    EXPECT_EQ(run.transcript, banner + game_prompt + answer + "\n");
    EXPECT_EQ(snapshot(dir.path()), before) << answer;
  }
}

TEST(KovarnStartup, EmptyAndBlankAnswersShowThePromptAgainWithoutAMessage) {
  TempDir dir;
  dir.copy_fixture("startup_welcome");
  // Three empty or blank answers come before quit. The line feed after the third carriage return
  // belongs to that answer; counted separately, it would bring a fifth prompt.
  RunResult run = run_kovarn(dir.path(), "\r   \r\r\nquit\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript, banner + game_prompt + "\n" + game_prompt + "   \n" + game_prompt +
                                "\n" + game_prompt + "quit\n");
}

TEST(KovarnStartup, AnswerWithTwoFieldsIsRefusedAndAskedAgain) {
  TempDir dir;
  dir.copy_fixture("startup_welcome");
  RunResult run = run_kovarn(dir.path(), "a,b\rquit\r", {"--screen", "screen.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript, banner + game_prompt + "a,b\n" + redo + game_prompt + "quit\n");
  const std::string screen = read_file(dir / "screen.txt");
  // A dump row is 80 characters and a newline, so row r starts at (r - 1) * 81; row 18 starts at
  // 1377.
  auto row = [&](int r) { return screen.substr(static_cast<std::size_t>(r - 1) * 81, 80); };
  // The prompt has 42 characters and the answer 3, so 35 blanks fill the row.
  EXPECT_EQ(row(18), (game_prompt + "a,b").append(80 - game_prompt.size() - 3, ' '));
  EXPECT_EQ(row(19), std::string(80, ' '));
  EXPECT_EQ(row(20).substr(0, 16), "Redo from start ");
  EXPECT_EQ(row(21).substr(0, game_prompt.size() + 4), game_prompt + "quit");
}

TEST(KovarnStartup, AnyOtherAnswerIsAGameName) {
  struct Case {
    std::string typed, name;
  };
  // Quotes keep a comma inside one field and are dropped from the name. An empty name marks the
  // answer that is refused instead of looked up.
  const Case cases[] = {{"quit it", "quit it"}, {"\"a,b\"", "a,b"}, {"  \"quit\"x", ""}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.copy_fixture("startup_welcome");
    RunResult run = run_kovarn(dir.path(), c.typed + "\r");
    if (c.name.empty()) {  // text after a closing quote: refused, then stdin ends
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(run.transcript, banner + game_prompt + c.typed + "\n" + redo + game_prompt);
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.typed;
    EXPECT_EQ(run.transcript,
              banner + game_prompt + c.typed + "\nGame " + c.name + " not found.\n");
  }
}

TEST(KovarnStartup, TryAgainTakesOnlyYes) {
  struct Case {
    std::string answer;
    bool again;
  };
  // Case, outer blanks and quotes do not matter, but the answer must be the single letter: "yes"
  // declines.
  const Case cases[] = {{"y", true},  {" Y ", true}, {"\"Y\"", true}, {"yes", false},
                        {"N", false}, {"", false},   {"Y,N", false}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.copy_fixture("startup_unrecognized");
    // What the last "quit" does depends on the answer: after a yes it answers the game prompt,
    // after a plain refusal it stays unread.
    RunResult run = run_kovarn(dir.path(), "odd\r" + c.answer + "\rquit\r");
    EXPECT_EQ(run.status, 0) << c.answer;
    std::string want = banner + game_prompt + "odd\n" + try_again + c.answer + "\n";
    if (c.answer == "Y,N") want += redo + try_again + "quit\n";  // refused, then "quit" declines
    if (c.again) want += game_prompt + "quit\n";
    EXPECT_EQ(run.transcript, want) << c.answer;
    // The unrecognized game has reset the working files.
    EXPECT_EQ(read_file(dir / "inv"), "\r\n");
    EXPECT_EQ(read_file(dir / "tim"), "");
  }
}

TEST(KovarnStartup, AMissingWelcomePictureEndsBeforeTheBanner) {
  TempDir dir;
  // The folder is left empty, so the picture cannot be found. The typed "quit" is never echoed, as
  // the program ends before it asks.
  RunResult run = run_kovarn(dir.path(), "quit\r", {"--screen", "screen.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.transcript, "Graphic welcome2 not found.\n");
  const std::string screen = read_file(dir / "screen.txt");
  // Offset 16 * 81 is the start of row 17, where the banner would otherwise stand. The message has
  // 27 characters, and the 28th is a blank.
  EXPECT_EQ(screen.substr(16 * 81, 28), "Graphic welcome2 not found. ");
}

// The 640 x 480 raster of a PNG file, as 0xRRGGBB a pixel.
std::vector<std::uint32_t> png_pixels(const std::filesystem::path& path) {
  const std::string bytes = read_file(path);
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  // The format must be set between the two read calls, and before the buffer is sized:
  // PNG_IMAGE_SIZE works from it, giving three bytes a pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which the loop below relies on. A failed
  // read returns no pixels, so the caller has to check the size.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Bytes FF, 55, 55 become 0xFF5555.
    pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return pixels;
}

TEST(KovarnStartup, ShowsTheFramedWelcomePictureAboveTheBannerAndPrompt) {
  TempDir dir;
  dir.copy_fixture("startup_welcome");
  RunResult run = run_kovarn(dir.path(), "quit\r", {"--screen", "screen.txt", "--png", "s.png"});
  ASSERT_EQ(run.status, 0);

  const std::string screen = read_file(dir / "screen.txt");
  auto row = [&](int r) { return screen.substr(static_cast<std::size_t>(r - 1) * 81, 80); };
  auto colours = [&](int r) { return row(30 + r); };
  // The picture covers these rows, and the text part of the dump shows them as blanks.
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(row(17).substr(0, banner.size()), banner.substr(0, banner.size() - 1) + " ");
  EXPECT_EQ(row(18).substr(0, game_prompt.size() + 5), game_prompt + "quit ");
  EXPECT_EQ(colours(17).substr(0, 6), "ffffff");
  EXPECT_EQ(row(19), std::string(80, ' '));

  const std::vector<std::uint32_t> pixels = png_pixels(dir / "s.png");
  // This has to stop the test on a mismatch, because the lookups below index the vector without a
  // bounds check.
  ASSERT_EQ(pixels.size(), 640u * 480u);
  // Pixels lie row by row from the top left: at(300, 120) is element 120 * 640 + 300 = 77100.
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 640 + x]; };
  constexpr std::uint32_t white = 0xFFFFFF, black = 0, light_red = 0xFF5555, green = 0x55FF55;
  for (int x = 40; x <= 602; ++x) {
    EXPECT_EQ(at(x, 0), white) << x;
    EXPECT_EQ(at(x, 244), white) << x;
  }
  for (int y = 0; y <= 244; ++y) {
    EXPECT_EQ(at(40, y), white) << y;
    EXPECT_EQ(at(602, y), white) << y;
  }
  EXPECT_EQ(at(41, 1), white);  // the segment 300 120 041 001 015 at both ends
  EXPECT_EQ(at(300, 120), white);
  for (int x = 100; x <= 500; x += 50) EXPECT_EQ(at(x, 200), light_red) << x;
  EXPECT_EQ(at(600, 1), green);
  EXPECT_EQ(at(600, 243), green);
  EXPECT_EQ(at(320, 60), black);
  EXPECT_EQ(at(20, 100), black);   // left of the canvas
  EXPECT_EQ(at(620, 100), black);  // right of it
  EXPECT_EQ(at(300, 250), black);  // between the canvas and row 17
}

}  // namespace
}  // namespace kovarn
