// The caption beside kovarn's screen (the window's title): the game's title once its header is
// read, and just the program's name while no game is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/kovarn.h"
#include "play_session.h"

namespace kovarn::testing {
namespace {

// Runs kovarn from its start-up on the keys; the exit status (0 when it returned).
int run_from_start(PlaySession& session, std::string_view keys) {
  session.write("welcome2.gfx", "");
  session.host.type(keys);
  try {
    run_kovarn(session.console, session.dir());
    return 0;
  } catch (const ProgramEnd& end) {
    return static_cast<int>(end.status);
  }
}

TEST(Caption, NamesTheLoadedGameAndNoGameOnceItFailsToStart) {
  PlaySession session;
  // The starting room is no room: the game does not start and "Try again" is asked.
  session.game_files(crlf({"[KOVARN]", "Cave `of` Doom", "hall", "", "10"}),
                     {{"hall", crlf({"[kovarn room]", "Hall", "&DESC", "%H"})}});
  EXPECT_EQ(run_from_start(session, "g\rxn\r"), 0);
  EXPECT_EQ(session.host.captions(),
            (std::vector<std::string>{"Cave `of` Doom - kovarn", "kovarn"}));
}

TEST(Caption, NamesNoGameWhoseHeaderIsNotReadWhole) {
  for (const std::string& int_vor :
       {crlf({"[KOVARN]", "Cave", "hall", ""}), crlf({"[kovarn]", "Cave", "hall", "", "10"})}) {
    PlaySession session;
    session.game_files(int_vor, {{"hall", room("Hall", {})}});
    run_from_start(session, "g\rn\r");
    for (const std::string& caption : session.host.captions()) {
      EXPECT_EQ(caption, "kovarn") << int_vor;
    }
  }
}

}  // namespace
}  // namespace kovarn::testing
