// Game files that are truncated, binary or enormous (a line of 10 MB) never crash or hang the
// interpreter: each gets the message its case calls for, or is played as far as it makes sense.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/support.h"

namespace kovarn::testing {
namespace {

constexpr std::size_t ten_mb = 10 * 1024 * 1024;

// Bytes without letters, digits or blanks (controls, NUL, CR, LF and bytes from 128 on): lines
// of them are never a statement, a label or a marker. Ctrl-Z is left out unless asked for.
std::string binary(std::size_t size, bool with_ctrl_z) {
  std::mt19937 random(20261222);
  std::string bytes;
  while (bytes.size() < size) {
    const auto byte = static_cast<unsigned char>(random() % 256);
    if ((byte >= 32 && byte < 128) || (byte == 26 && !with_ctrl_z)) continue;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

class BadFiles : public ::testing::Test {
 protected:
  BadFiles() { dir.copy_fixture("play_bad"); }
  void write_room(const std::string& content) const {
    write_file(dir / "bad" / "rooms" / "start.rm", content);
  }
  // Plays the game with the commands (and "n" to any "Try again?") and returns the run.
  RunResult play(const std::string& commands) const {
    return run_kovarn(dir.path(), "bad\rx" + commands, {}, 60);
  }
  TempDir dir;
};

TEST_F(BadFiles, TruncatedRoomFilesEndWithRoomNotFound) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Room start not found.\n"},
      {"[KOVARN ROOM]", "Room start not found.\n"},
      {"[KOVARN ROOM]\r\nHal", "Room start not found.\n"},
      {"[KOVARN ROOM]\r\nHall\r\n&DESC\r\nA long descr", "A long descr\nRoom start not found.\n"},
      {"[KOVARN ROOM]\r\nHall\r\n&DESC\r\n%I", "Room start not found.\n"},
      {"[KOVARN ROOM]\r\nHall\r\n&DESC\r\n%H\x1a\r\n", "\n> "},  // Ctrl-Z ends the file
  };
  for (const auto& [room, ending] : cases) {
    write_room(room);
    RunResult run = play("");
    EXPECT_TRUE(run.transcript.ends_with(ending)) << room << "\n" << run.transcript;
    EXPECT_EQ(run.status, ending == "\n> " ? 3 : 1) << room << run.errors;
  }
}

TEST_F(BadFiles, ATruncatedBlockEndsWhereItsFileEnds) {
  write_room(crlf({"[KOVARN ROOM]", "Hall", "&DESC", "%H", "[ACTION]", "@SING"}) + "SAY la la");
  RunResult run = play("sing\rquit\r");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.transcript.ends_with("> sing\nla la\n\n> quit\n")) << run.transcript;
}

TEST_F(BadFiles, BinaryFilesAreNotGameFilesOrArePassedOver) {
  write_room(binary(65536, true));
  RunResult room_run = play("n\r");
  EXPECT_EQ(room_run.status, 0) << room_run.errors;
  EXPECT_TRUE(room_run.transcript.ends_with("Game not recognized. Try again? (Y/N) n\n"));

  write_file(dir / "bad" / "int.vor", binary(65536, true));
  RunResult header_run = run_kovarn(dir.path(), "bad\rn\r");
  EXPECT_EQ(header_run.status, 0) << header_run.errors;
  EXPECT_TRUE(header_run.transcript.ends_with("bad\nGame not recognized. Try again? (Y/N) n\n"));
}

TEST_F(BadFiles, BinaryActionSectionsAnswerNothingAndTheSearchGoesOn) {
  write_room(crlf({"[KOVARN ROOM]", "Hall", "&DESC", "Plain.", "%H", "[ACTION]"}) +
             binary(256 * 1024, true));
  write_file(dir / "bad" / "act.vor",
             binary(256 * 1024, false) + "\r\n" + crlf({"@DANCE", "SAY You dance.", "END"}));
  RunResult run = play("dance\rfly\rlook\rquit\r");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(
      run.transcript.ends_with("> dance\nYou dance.\n\n> fly\nI don`t know what `FLY` "
                               "means.\n\n> look\nPlain.\n\n> quit\n"))
      << run.transcript.substr(run.transcript.size() - 300);
}

TEST_F(BadFiles, TenMegabyteLinesAreReadWholeWhereverTheyStand) {
  const std::string huge(ten_mb, 'w');
  write_room(crlf({"[KOVARN ROOM]", huge, huge, "&DESC", "Still here.", "%H", "[ACTION]", huge,
                   "@SHOUT", "SAY Echo.", "END"}));
  write_file(dir / "bad" / "act.vor", crlf({"# " + huge, huge, "@DANCE", "SAY You dance.", "END"}));
  write_file(dir / "bad" / "int.vor",
             "# " + huge + "\r\n" + read_file(source_dir() / "tests/games/play_bad/bad/int.vor"));
  RunResult run = play("shout\rdance\rlook\rfly\rquit\r");
  EXPECT_EQ(run.status, 0) << run.errors;
  // The title is printed whole from the status line on.
  EXPECT_NE(run.transcript.find(" " + huge + "\n| 0/10 \nStill here.\n"), std::string::npos);
  EXPECT_TRUE(
      run.transcript.ends_with("> shout\nEcho.\n\n> dance\nYou dance.\n\n> look\n"
                               "Still here.\n\n> fly\nI don`t know what `FLY` means.\n"
                               "\n> quit\n"))
      << run.transcript.substr(run.transcript.size() - 300);
}

TEST_F(BadFiles, FilesThatAreNotFilesOrHaveNoCarriageReturns) {
  write_room("[KOVARN ROOM]\nHall\n&DESC\n%H\n");  // line feeds only: one line
  RunResult lf_run = play("n\r");
  EXPECT_EQ(lf_run.status, 0);
  EXPECT_TRUE(lf_run.transcript.ends_with("Game not recognized. Try again? (Y/N) n\n"));

  std::filesystem::remove(dir / "bad" / "rooms" / "start.rm");
  std::filesystem::create_directory(dir / "bad" / "rooms" / "start.rm");
  RunResult folder_run = play("");
  EXPECT_EQ(folder_run.status, 1);
  EXPECT_TRUE(folder_run.transcript.ends_with("Room start not found.\n"));
}

}  // namespace
}  // namespace kovarn::testing
