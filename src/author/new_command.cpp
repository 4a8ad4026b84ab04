// kovarn-author new NAME.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "author/commands.h"
#include "author/new_game.h"

namespace kovarn::author {

// Registers the new subcommand with a callback that makes the folder, prints a failure to standard
// error and passes 0 or 1 to finish. The shared string keeps the option's target alive until
// parsing fills it and the callback reads it.
void add_new_command(CLI::App& app) {
  auto folder = std::make_shared<std::string>();
  CLI::App* made = app.add_subcommand(
      "new",
      "Makes a new game folder that plays at once and passes check: header, a starting "
      "room with a picture, act.vor with HELP, gfx/, saves/ and a walkthrough in tests/");
  made->add_option("NAME", *folder, "the new folder; its name is the game's name")->required();
  made->callback([folder] {
    const std::string failure = make_new_game(*folder);
    if (!failure.empty()) std::cerr << "kovarn-author new: " << failure << "\n";
    finish(failure.empty() ? 0 : 1);
  });
}

}  // namespace kovarn::author
