// A game file whose read fails (an I/O error, not its end) is a file that cannot be used: the
// header gives "Game NAME not found.", the room file "Room NAME not found.", the action file
// "Game NAME not found." and a picture "Graphic PATH not found.", each ending the program as a
// failure, never a game played on with part of its text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "files/file_store.h"
#include "play_session.h"

namespace kovarn::testing {
namespace {

namespace fs = std::filesystem;

// The files on disk, but the file whose path ends with failing is read from /proc/self/mem,
// a regular file whose first page cannot be read.
class FailingStore : public FileStore {
 public:
  explicit FailingStore(std::string failing) : failing_(std::move(failing)) {}

  std::optional<ScriptFile> open_script(const fs::path& path, ScriptFile::Links links) override {
    if (path.generic_string().ends_with(failing_)) return ScriptFile::open("/proc/self/mem");
    return disk_store().open_script(path, links);
  }
  std::optional<FileStamp> stamp(const fs::path& path) override { return disk_store().stamp(path); }
  fs::path game_file_place(const fs::path& game_folder, std::string_view relative) override {
    return disk_store().game_file_place(game_folder, relative);
  }
  FileResult replace(const fs::path& path, const fs::path& scratch, std::string_view content,
                     Durability durability) override {
    return disk_store().replace(path, scratch, content, durability);
  }
  FileResult append(const fs::path& path, std::string_view text) override {
    return disk_store().append(path, text);
  }
  FileResult remove(const fs::path& path) override { return disk_store().remove(path); }

 private:
  std::string failing_;
};

struct FailedRead {
  std::string failing;  // the game file whose read fails
  std::string says;     // the last line shown
};

TEST(ReadFailure, AGameFileThatCannotBeReadEndsTheProgramNamingIt) {
  const FailedRead cases[] = {
      {"g/int.vor", "Game g not found."},
      {"g/rooms/hall.rm", "Room hall not found."},
      {"g/act.vor", "Game g not found."},
      {"g/gfx/map.gfx", "Graphic ./g/gfx/map not found."},
  };
  for (const FailedRead& c : cases) {
    SCOPED_TRACE(c.failing);
    PlaySession session;
    session.game_files(header(), {{"hall", room("Hall", {"%D map"}, "[ACTION]\r\n")}},
                       crlf({"@WAVE", "SAY You wave.", "END"}));
    session.write("g/gfx/map.gfx", "");
    FailingStore store(c.failing);
    Game game(session.console, session.dir(), store);
    game.state.game_name = "g";
    session.host.type("xwave\rquit\r");
    ExitStatus status = ExitStatus::normal;
    try {
      load_game(game);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, ExitStatus::failure);
    std::string shown = session.transcript();
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
    EXPECT_TRUE(shown.ends_with(c.says)) << shown;
  }
}

}  // namespace
}  // namespace kovarn::testing
