// kovarn-author: the author's toolbox. Each subcommand is registered by its own add_*_command;
// the one given runs once the arguments are parsed, and its exit status is the program's.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <vector>

#include "author/model/commands.h"

namespace {

// The subcommand's action to its end: its status, or 1 with the failure said on standard error
// for anything it did not expect (a failure of the system, memory that ran out).
int run_subcommand(const kovarn::author::Subcommand& command) {
  try {
    return command.run();
  } catch (const std::exception& failure) {
    std::cerr << "kovarn-author " << command.app->get_name() << ": " << failure.what() << "\n";
  } catch (...) {
    std::cerr << "kovarn-author " << command.app->get_name() << ": an unknown failure\n";
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "kovarn-author: checks a kovarn game, tests it with walkthroughs, draws its map "
      "and its pictures",
      "kovarn-author"};
  app.require_subcommand(1);
  using namespace kovarn::author;
  const std::vector<Subcommand> commands = {
      add_check_command(app),   add_test_command(app), add_record_command(app),
      add_explore_command(app), add_map_command(app),  add_pictures_command(app),
      add_render_command(app),  add_new_command(app),  add_publish_command(app),
      add_import_command(app),
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    // Help is 0; every other parse error is a usage error, 2, as with the other programs.
    return status == 0 ? 0 : 2;
  }
  for (const Subcommand& command : commands) {
    if (command.app->parsed()) return run_subcommand(command);
  }
  return 2;
}
