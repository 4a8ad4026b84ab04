// kovarn-author new NAME.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "author/model/commands.h"
#include "author/new/new_game.h"

namespace kovarn::author {

// Registers the new subcommand and hands back its action, which makes the folder and prints the
// report, or prints the failure to standard error and returns 1. The folder name sits in a shared
// string used by both the option and the action, so it outlives this function; the action must run
// after parsing has filled it.
Subcommand add_new_command(CLI::App& app) {
  auto folder = std::make_shared<std::string>();
  CLI::App* made = app.add_subcommand(
      "new",
      "Makes a new game folder that plays at once and passes check and test: header, a "
      "starting room with a picture, act.vor with HELP, gfx/, saves/ and a walkthrough in "
      "tests/; prints what it made and the commands to go on with");
  made->add_option("NAME", *folder, "the new folder; its name is the game's name")->required();
  return {made, [folder] {
            const NewGame game = make_new_game(*folder);
            if (!game.failure.empty()) {
              std::cerr << "kovarn-author new: " << game.failure << "\n";
              return 1;
            }
            std::cout << new_game_report(*folder, game);
            return 0;
          }};
}

}  // namespace kovarn::author
