// Resuming a game from an automatic savegame kept before every command: the room, score,
// steps, inventory and timers come back without the start-up pages, and a savegame that cannot
// be read leaves the caller free to start anew.
#include "interpreter/resume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/program_end.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/game_loading.h"
#include "interpreter/play_observer.h"
#include "interpreter/savegame.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

struct Played {
  std::string transcript;
  GameState state;
  int autosaves = 0;
};

// Keeps the automatic savegame as the web page does.
class Autosaver : public PlayObserver {
 public:
  Autosaver(fs::path base, int& count) : base_(std::move(base)), count_(count) {}
  void room_entered(const std::string&) override {}
  void block_run(const std::string&, bool) override {}
  void item_statement(const std::string&) override {}
  void awaiting_command(const Game& game) override {
    EXPECT_TRUE(write_savegame_at(game, base_));
    ++count_;
  }

 private:
  fs::path base_;
  int& count_;
};

// Plays the tower with keys (after the key for the loading message), keeping an automatic
// savegame in tower/autosave/game before every command as the web page does.
Played play_with_autosave(const fs::path& root, const std::string& keys) {
  ScriptedHost host;
  Console console(host);
  Game game(console, root);
  game.state.game_name = "tower";
  Played played;
  fs::create_directories(root / "tower/autosave");
  Autosaver autosaver(root / "tower/autosave/game", played.autosaves);
  game.observer = &autosaver;
  host.type("x" + keys);
  console.open_screen();
  EXPECT_THROW(load_game(game), ProgramEnd);
  played.transcript = host.transcript_text();
  played.state = game.state;
  return played;
}

TEST(Resume, BringsBackTheRoomScoreStepsInventoryAndTimers) {
  TempDir root;
  root.copy_fixture("play_tower");
  const Played first = play_with_autosave(root.path(), "take rope\rnorth\rx");
  EXPECT_EQ(first.autosaves, 3);  // in the gate twice, then at the top after its "%S" page
  ASSERT_EQ(first.state.room_name, "top");
  const std::string inventory = read_file(root / "inv");
  const std::string timers = read_file(root / "tim");
  ASSERT_NE(inventory.find("rope"), std::string::npos);
  ASSERT_NE(timers.find("WIND"), std::string::npos);

  // A new session: the working files of the last one are gone.
  fs::remove(root / "inv");
  fs::remove(root / "tim");
  ScriptedHost host;
  Console console(host);
  Game game(console, root.path());
  game.state.game_name = "tower";
  host.type("xinv\r");  // past the top room's "%S" page, then INV
  EXPECT_THROW(resume_game(game, root / "tower/autosave/game"), ProgramEnd);
  EXPECT_EQ(game.state.room_name, "top");
  EXPECT_EQ(game.state.score, first.state.score);
  EXPECT_EQ(game.state.steps, first.state.steps);  // INV counts no step
  EXPECT_EQ(game.state.max_score, 20);
  EXPECT_EQ(game.state.prompt_prefix, "Climber");
  EXPECT_EQ(read_file(root / "inv"), inventory);
  EXPECT_EQ(read_file(root / "tim"), timers);
  const std::string& shown = host.transcript_text();
  EXPECT_EQ(shown.find("loaded successfully"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Tower Top"), std::string::npos) << shown;
  EXPECT_NE(shown.find("You reach the top of the tower."), std::string::npos) << shown;
  EXPECT_NE(shown.find("You are carrying: rope."), std::string::npos) << shown;
}

TEST(Resume, ASavegameThatCannotBeReadShowsNothing) {
  TempDir root;
  root.copy_fixture("play_tower");
  fs::create_directories(root / "tower/autosave");
  testing::write_file(root / "tower/autosave/game.inv", "");
  testing::write_file(root / "tower/autosave/game.tim", "");
  for (const char* record : {"", "5 \r\n"}) {
    testing::write_file(root / "tower/autosave/game.sav", record);
    ScriptedHost host;
    Console console(host);
    Game game(console, root.path());
    game.state.game_name = "tower";
    EXPECT_FALSE(resume_game(game, root / "tower/autosave/game"));
    EXPECT_EQ(host.transcript_text(), "");
  }
  ScriptedHost host;
  Console console(host);
  Game game(console, root.path());
  game.state.game_name = "nothing";
  EXPECT_FALSE(resume_game(game, root / "tower/autosave/game"));
}

}  // namespace
}  // namespace kovarn
