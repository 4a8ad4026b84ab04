// kovarn-author: the author's toolbox. Each subcommand is registered by its own add_*_command.
#include <CLI/CLI.hpp>

#include "author/model/commands.h"

int main(int argc, char** argv) {
  CLI::App app{
      "kovarn-author: checks a kovarn game, tests it with walkthroughs, draws its map "
      "and its pictures",
      "kovarn-author"};
  app.require_subcommand(1);
  kovarn::author::add_check_command(app);
  kovarn::author::add_test_command(app);
  kovarn::author::add_record_command(app);
  kovarn::author::add_explore_command(app);
  kovarn::author::add_map_command(app);
  kovarn::author::add_pictures_command(app);
  kovarn::author::add_render_command(app);
  kovarn::author::add_new_command(app);
  kovarn::author::add_publish_command(app);
  kovarn::author::add_import_command(app);
  kovarn::author::add_lsp_command(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    // A subcommand's own end keeps its status; help is 0; every other parse error is a usage
    // error, 2, as with the other programs.
    return error.get_name() == "RuntimeError" || status == 0 ? status : 2;
  }
  return 0;
}
