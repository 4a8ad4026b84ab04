// The lines play reports to an observer: which line of which file ran, counted as the script
// reader splits the file, and nothing about play changed by being watched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "files/script_file.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/game_loading.h"
#include "interpreter/play_observer.h"
#include "support/support.h"

namespace kovarn {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The lines reported, as "beach.rm:12" or "act.vor:3".
class LineRecorder : public PlayObserver {
 public:
  void room_entered(const std::string& room) override { room_ = room; }
  void block_run(const std::string&, bool) override {}
  void item_statement(const std::string&) override {}
  void line_run(bool in_room_file, std::size_t line) override {
    lines.push_back((in_room_file ? room_ + ".rm" : std::string("act.vor")) + ":" +
                    std::to_string(line));
  }
  std::vector<std::string> lines;

 private:
  std::string room_;
};

// Plays the cove fixture with keys after its loading message; returns the transcript.
std::string play_cove(const fs::path& root, const std::string& keys, PlayObserver* observer) {
  ScriptedHost host;
  Console console(host);
  Game game(console, root);
  game.state.game_name = "cove";
  game.observer = observer;
  host.type("x" + keys);
  console.open_screen();
  EXPECT_THROW(load_game(game), ProgramEnd);
  return host.transcript_text();
}

TEST(PlayObserver, ReportsEachLineThatRunsAndChangesNothing) {
  TempDir root;
  root.copy_fixture("author_cove");
  const std::string keys = "x take lamp\rtake lamp\rhelp\rquit\r";
  LineRecorder recorder;
  const std::string watched = play_cove(root.path(), keys, &recorder);
  TempDir again;
  again.copy_fixture("author_cove");
  EXPECT_EQ(play_cove(again.path(), keys, nullptr), watched);

  const std::vector<std::string> wanted = {
      // The dock's description: %D, its text, %T and %P.
      "dock.rm:4", "dock.rm:5", "dock.rm:6", "dock.rm:7",
      // The beach's description: %D, text, %I with the line it shows, %T and the %H that ends
      // it.
      "beach.rm:4", "beach.rm:5", "beach.rm:6", "beach.rm:7", "beach.rm:8", "beach.rm:9",
      // TAKE LAMP: CHKITEM, SCORE, ITEM, its first message; the second message line does
      // nothing when the item is given, then END.
      "beach.rm:12", "beach.rm:13", "beach.rm:14", "beach.rm:15", "beach.rm:17",
      // Again: CHKITEM skips SCORE; ITEM shows its second message.
      "beach.rm:12", "beach.rm:14", "beach.rm:16", "beach.rm:17",
      // The third command: the tide timer falls due first, then HELP runs in act.vor.
      "beach.rm:23", "beach.rm:24", "act.vor:3", "act.vor:4"};
  EXPECT_EQ(recorder.lines, wanted);
}

// The script reader counts every line it passes, comments and skipped lines included, from the
// file's start.
TEST(PlayObserver, ScriptFileCountsTheLinesItHasRead) {
  ScriptFile file = ScriptFile::from_text("a\r\n# note\r\nb\rc\r\nd");
  EXPECT_EQ(file.lines_read(), 0u);
  EXPECT_EQ(read_script_line(file), "a");
  EXPECT_EQ(file.lines_read(), 1u);
  EXPECT_EQ(read_script_line(file), "b");  // the comment passed over is counted
  EXPECT_EQ(file.lines_read(), 3u);
  EXPECT_TRUE(file.skip_line());
  EXPECT_EQ(file.lines_read(), 4u);
  EXPECT_EQ(read_script_line(file), "d");
  EXPECT_EQ(file.lines_read(), 5u);
  EXPECT_FALSE(read_script_line(file).has_value());
  EXPECT_EQ(file.lines_read(), 5u);
  file.rewind();
  EXPECT_EQ(file.lines_read(), 0u);
}

}  // namespace
}  // namespace kovarn
