// The entry of kovarn: the start-up sequence (screen, welcome picture, banner) and the game
// prompt loop that hands each typed name to load_game.
#include "interpreter/kovarn.h"

#include <string>
#include <string_view>

#include "drawing/drawing.h"
#include "interpreter/game_loading.h"
#include "interpreter/game_state.h"
#include "interpreter/play_screen.h"
#include "text/text.h"

namespace kovarn {

namespace {

constexpr std::string_view banner = "Kovarn v0.30b - the illustrated text adventure kit";
constexpr std::string_view game_prompt = "What game should I load? (`quit` to quit) ";
constexpr std::string_view try_again_prompt = "Game not recognized. Try again? (Y/N) ";

void show_start_screen(Console& console, const std::filesystem::path& root, FileStore& files) {
  console.open_screen();
  console.set_text_window(status_row, last_row);
  draw_picture(console, root, "welcome2", nullptr, files);
  console.print_text(banner, true);
}

// Asks until a game name (or QUIT) is given; empty answers ask again without a word.
std::string ask_game_name(Console& console) {
  for (;;) {
    std::string name = read_answer(console, game_prompt);
    if (!name.empty()) return name;
  }
}

}  // namespace

void run_kovarn(Console& console, const std::filesystem::path& root, PlayObserver* observer,
                FileStore& files) {
  show_start_screen(console, root, files);
  for (;;) {
    Game game(console, root, files);
    game.observer = observer;
    game.state.game_name = ask_game_name(console);
    if (upper_case(game.state.game_name) == "QUIT") return;
    load_game(game);
    // load_game returns only when the game was not recognized; the window names no game then.
    console.set_caption("kovarn");
    if (upper_case(read_answer(console, try_again_prompt)) != "Y") return;
  }
}

}  // namespace kovarn
