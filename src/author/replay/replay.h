// Replaying a walkthrough: each run plays the game in-process through the same code as
// kovarn-run (run_kovarn on a console whose keys are the walkthrough's), in a folder of its own
// holding a copy of the game and the welcome picture; then every check is held against the
// answer of its typed line and against the screen and inventory as that answer left them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "author/replay/walkthrough.h"
#include "interpreter/play_observer.h"

namespace kovarn::author {

struct WalkFailure {
  int line = 0;
  std::string message;  // what was expected and what the game printed; may hold line breaks
  // For a "=" line: the text of the answer nearest to it, which --bless writes in its place.
  std::optional<std::string> blessed;
};

// What a walkthrough's play ran, for the coverage report.
class CoverageRecorder : public PlayObserver {
 public:
  void room_entered(const std::string& room) override;
  void block_run(const std::string& label, bool from_room_file) override;
  void item_statement(const std::string&) override {}  // counted as a line by line_run
  void line_run(bool in_room_file, std::size_t line) override;

  std::set<std::string> rooms;
  std::set<std::pair<std::string, std::string>> blocks;  // (room, or "" for act.vor; label)
  // How often each line ran, by file ("rooms/NAME.rm" or "act.vor") and line index (from 0, as
  // the script reader splits the file).
  std::map<std::string, std::map<std::size_t, std::size_t>> lines;
  void merge(const CoverageRecorder& other);

 private:
  std::string room_;
  std::string room_file_;
};

struct ReplaySetup {
  std::filesystem::path game;     // the game folder; its copy gets the same name
  std::filesystem::path welcome;  // the welcome picture welcome2.gfx
  PlayObserver* observer = nullptr;
  bool fail_fast = false;  // only the first failure: no run after the one it is in is played
  // A "=" line that fails moves the search of the "=" lines after it past the text nearest to
  // it, as it will once --bless has written that text.
  bool blessing = false;
};

// The failures of the walkthrough, sorted by line; none when it passed.
std::vector<WalkFailure> replay_walkthrough(const Walkthrough& walk, const ReplaySetup& setup);

}  // namespace kovarn::author
