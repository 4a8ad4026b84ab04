// Loading a game from its header: the working files reset, the marker, the announcement, the
// maximum score, and the failures that end the program with "Game ... not found.".
#include <gtest/gtest.h>

#include "play_session.h"

namespace kovarn::testing {
namespace {

// A room that can be entered, so that a failing case in these tests fails because of the header.
const std::string plain_hall = room("Hall", {"A bare hall."});

// The header's fields are read in a fixed order: marker, title, starting room, prompt prefix,
// maximum score. Comment lines between them are skipped, and anything after the score is ignored.
// Backquotes in the title are shown as they are, inside the pair that the message adds.
TEST(LoadGame, AnnouncesTheGameWaitsForAKeyAndEntersTheStartingRoom) {
  PlaySession session;
  session.game_files(crlf({"# made by hand", "[KOVARN]", "# the title:", "Cave `of` Doom", "hall",
                           "Hero", "100", "never read"}),
                     {{"hall", plain_hall}});
  session.write("inv", "old items\r\n");
  session.write("tim", "05 OLD\r\n");
  // The colour is laid down before loading so that the checks below can tell blanked pixels from
  // untouched ones.
  session.console.fill_box(0, 0, 639, 300, 4);
  const Ended ended = session.play("xquit\r");
  EXPECT_FALSE(ended.returned);
  EXPECT_EQ(ended.status, ExitStatus::normal);
  EXPECT_EQ(session.transcript(),
            "Game recognized, loading...\n"
            "`Cave `of` Doom` loaded successfully. Press any key...\n" +
                std::string(30, '\n') + std::string(80, ' ') + "\n Hall\n| 0/100 \n" +
                "A bare hall.\n\nHero> quit\n");
  const Screen& screen = session.console.screen();
  EXPECT_EQ(screen.pixel(40, 0), 15);  // the canvas frame
  EXPECT_EQ(screen.pixel(602, 244), 15);
  EXPECT_EQ(screen.pixel(300, 100), 0);  // blanked inside
  EXPECT_EQ(screen.pixel(20, 100), 4);   // outside the canvas nothing is touched
  EXPECT_EQ(session.game.state.max_score, 100);
  EXPECT_EQ(session.game.state.prompt_prefix, "Hero");
  EXPECT_FALSE(session.exists("inv"));  // QUIT deleted the working files
  EXPECT_FALSE(session.exists("tim"));
}

// The marker must match exactly. A trailing blank, lower case, plain line feeds instead of CR LF,
// or an empty line in front each make it fail, while a comment line in front would not. The call
// then returns quietly instead of ending the program.
TEST(LoadGame, AFirstLineOtherThanTheMarkerIsNoGameHeader) {
  for (const std::string& int_vor :
       {crlf({"[KOVARN] ", "T", "hall", "", "1"}), crlf({"[kovarn]", "T", "hall", "", "1"}),
        std::string("[KOVARN]\nT\nhall\n\n1\n"), std::string("# c\r\n\r\n[KOVARN]\r\n")}) {
    PlaySession session;
    session.game_files(int_vor, {{"hall", plain_hall}});
    session.write("inv", "lamp\r\n");
    session.write("tim", "05 OLD\r\n");
    const Ended ended = session.play("");
    EXPECT_TRUE(ended.returned) << int_vor;
    EXPECT_EQ(session.transcript(), "") << int_vor;
    // The working files have been reset even though the header was refused, so the old lamp and
    // timer are gone. A fresh inv is one empty line, a fresh tim has no bytes.
    EXPECT_EQ(session.read("inv"), "\r\n");
    EXPECT_EQ(session.read("tim"), "");
    // The temporary files used for the rewrite must not stay behind.
    EXPECT_FALSE(session.exists("tmpinv"));
    EXPECT_FALSE(session.exists("tmptim"));
  }
}

TEST(LoadGame, ReadsTheMaximumScoreAsANumberRoundedHalfToEven) {
  // Blanks inside the number are skipped, so "1 00" is 100, and a line with no number gives 0. The
  // range is checked after rounding: 32767.4 rounds to 32767 and still fits.
  const std::pair<std::string, std::int16_t> cases[] = {
      {"100", 100},       {"1 00", 100},    {"  1 00", 100},    {"100 points", 100},
      {"&H64", 100},      {"points", 0},    {"2.5", 2},         {"3.5", 4},
      {"-32768", -32768}, {"32767", 32767}, {"32767.4", 32767},
  };
  for (const auto& [line, want] : cases) {
    PlaySession session;
    session.game_files(header("hall", "", line), {{"hall", plain_hall}});
    session.play("xquit\r");
    EXPECT_EQ(session.game.state.max_score, want) << line;
  }
}

// Unlike a wrong marker, these cases end the program with the failure status. The loading message
// shows how far the reading came: it appears once the marker has matched, so a missing or too
// large score follows it, while a file with no line to read fails before it. A Ctrl-Z in front
// hides the marker, because reading stops there.
TEST(LoadGame, FailuresEndTheProgramWithGameNotFound) {
  struct Case {
    std::string int_vor;  // empty: no game folder at all
    std::string transcript;
  };
  const std::string not_found = "Game g not found.\n";
  const std::string loading = "Game recognized, loading...\n";
  const Case cases[] = {
      {"", not_found},
      {crlf({"[KOVARN]", "T", "hall", "# the max score is missing"}), loading + not_found},
      {crlf({"[KOVARN]", "T", "hall", "prefix"}), loading + not_found},
      {crlf({"# only a comment"}), not_found},
      {"\x1a[KOVARN]\r\n", not_found},
      {header("hall", "", "32768"), loading + not_found},
      {header("hall", "", "-32769"), loading + not_found},
      {header("hall", "", "1E10"), loading + not_found},
  };
  for (const Case& c : cases) {
    PlaySession session;
    // An empty int_vor writes nothing, so the game's folder does not exist at all.
    if (!c.int_vor.empty()) session.game_files(c.int_vor, {{"hall", plain_hall}});
    const Ended ended = session.play("x");
    EXPECT_FALSE(ended.returned) << c.int_vor;
    EXPECT_EQ(ended.status, ExitStatus::failure) << c.int_vor;
    EXPECT_EQ(session.transcript(), c.transcript) << c.int_vor;
  }
}

TEST(LoadGame, TheGameNameIsShownAsTyped) {
  PlaySession session;
  // The name is set directly, with mixed case and a blank, and must come back unchanged in the
  // message.
  session.game.state.game_name = "My Game";
  EXPECT_EQ(session.play("").status, ExitStatus::failure);
  EXPECT_EQ(session.transcript(), "Game My Game not found.\n");
}

TEST(LoadGame, AWorkingFileThatCannotBeWrittenIsAFailure) {
  PlaySession session;
  session.game_files(header(), {{"hall", plain_hall}});
  std::filesystem::create_directory(session.dir() / "tim");  // tim cannot be replaced
  // The entry inside keeps tim from being an empty folder, which std::filesystem::remove could
  // delete like a file.
  std::filesystem::create_directory(session.dir() / "tim" / "x");
  EXPECT_EQ(session.play("x").status, ExitStatus::failure);
  EXPECT_EQ(session.transcript(), "The working file tim could not be written: Is a directory.\n");
  // The new text had to go to a temporary file first. After the failure that file must be gone
  // again.
  EXPECT_FALSE(session.exists("tmptim"));
}

// With no prefix the line holds just "> ", with no extra blank in front.
TEST(LoadGame, AnEmptyPromptPrefixLeavesThePromptAlone) {
  PlaySession session;
  session.game_files(header("hall", ""), {{"hall", plain_hall}});
  session.play("xquit\r");
  EXPECT_NE(session.transcript().find("A bare hall.\n\n> quit\n"), std::string::npos);
}

// The header is good, so the game is announced and the key is taken before the room is refused.
// LoadGame then returns with no room file set and prints nothing more. A GOTO to such a room ends
// the program instead.
TEST(LoadGame, AStartingRoomWithoutItsMarkerMakesLoadGameReturn) {
  PlaySession session;
  session.game_files(header(), {{"hall", crlf({"[kovarn room]", "Hall", "&DESC", "%H"})}});
  const Ended ended = session.play("x");
  EXPECT_TRUE(ended.returned);
  EXPECT_EQ(session.transcript_after("Press any key...\n"), "");
  EXPECT_FALSE(session.game.room_file.has_value());
}

}  // namespace
}  // namespace kovarn::testing
