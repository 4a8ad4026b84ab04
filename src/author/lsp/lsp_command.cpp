// kovarn-author lsp: the language server on standard input and output.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "author/lsp/server.h"
#include "author/model/commands.h"

namespace kovarn::author {

// Adds the lsp subcommand and returns it with the function that runs the server over cin and cout.
// CLI11 fills the options only when the command line is parsed, after this function has returned,
// so they live in a shared_ptr that the lambda holds and reads when it runs.
Subcommand add_lsp_command(CLI::App& app) {
  auto options = std::make_shared<lsp::ServerOptions>();
  CLI::App* lsp = app.add_subcommand(
      "lsp",
      "A language server for editors (the Language Server Protocol over standard input and "
      "output): check's findings as you type, go to definition, references, rename, "
      "completion, hover and quick fixes for the game folders of the workspace");
  lsp->add_option("--search-pause", options->search_pause_ms,
                  "milliseconds of no typing before the whole-game search starts")
      ->check(CLI::Range(0, 600000));
  // The leading "!" makes this a negative flag: giving --no-search stores false in search.
  lsp->add_flag("!--no-search", options->search, "leave out the whole-game search's findings");
  return {lsp, [options] {
            std::ios::sync_with_stdio(false);
            return lsp::serve(std::cin, std::cout, *options);
          }};
}

}  // namespace kovarn::author
