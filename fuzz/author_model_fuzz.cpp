// libFuzzer target: kovarn-author's game model over arbitrary game files. The input is cut at
// each "@@@@\n" into the header int.vor, act.vor, two room files, a picture and a walkthrough;
// the game is read as check reads it, then checked and mapped, and the walkthrough read, its
// patterns matched against the rooms' text. The map must come out as UTF-8 without control
// characters (what Graphviz and the SVG need), whatever the bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "author/check/check.h"
#include "author/map/map.h"
#include "author/model/game_model.h"
#include "author/replay/answer_pattern.h"
#include "author/replay/walkthrough.h"
#include "console/cp437.h"
#include "fuzz_folder.h"

namespace {

constexpr std::string_view separator = "@@@@\n";

std::vector<std::string> pieces(std::string_view data, std::size_t count) {
  std::vector<std::string> cut;
  while (cut.size() + 1 < count) {
    const std::size_t at = data.find(separator);
    if (at == std::string_view::npos) break;
    cut.emplace_back(data.substr(0, at));
    data.remove_prefix(at + separator.size());
  }
  cut.emplace_back(data);
  cut.resize(count);
  return cut;
}

// Valid UTF-8 (as next_utf8_character reads it) with no control character but a line break.
bool shown_text(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = kovarn::next_utf8_character(text, pos);
    if (c == 0xFFFD && text.substr(start, 3) != "\xEF\xBF\xBD") return false;
    if (c < 0x20 && c != '\n') return false;
    if (c == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  const std::vector<std::string> files =
      pieces(std::string_view(reinterpret_cast<const char*>(data), size), 6);
  fuzzing::write("g/int.vor", files[0]);
  fuzzing::write("g/act.vor", files[1]);
  fuzzing::write("g/rooms/start.rm", files[2]);
  fuzzing::write("g/rooms/b.rm", files[3]);
  fuzzing::write("g/gfx/p.gfx", files[4]);

  const author::GameModel game = author::read_game(fuzzing::folder() / "g");
  const std::vector<author::Finding> findings = author::check_game(game);
  for (const author::Finding& finding : findings) {
    if (finding.message.empty()) std::abort();
  }
  const std::string dot = author::game_map_dot(game, fuzzing::folder());
  if (!shown_text(dot)) std::abort();

  const author::Walkthrough walk = author::parse_walkthrough(files[5], "w.txt");
  for (const author::WalkRun& run : walk.runs) {
    for (const author::WalkStep& step : run.steps) {
      for (const author::WalkCheck& check : step.checks) {
        if (check.kind != author::WalkCheck::Kind::matches) continue;
        author::answer_matches(files[2], check.text);
        author::answer_matches(files[3], check.text);
      }
    }
  }
  return 0;
}
