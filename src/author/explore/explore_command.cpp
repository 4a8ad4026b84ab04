// kovarn-author explore GAME: the search over the game's states and its findings, in check's
// form or as JSON, and the best win written as a walkthrough.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "author/explore/explore.h"
#include "author/model/commands.h"
#include "author/model/game_model.h"
#include "files/file_writes.h"

namespace kovarn::author {

namespace {

// Offers the search as a subcommand: the parser fills one shared set of options, and the returned
// callback hands it to run_explore. That function checks the folder, reads the game, searches it,
// prints the result and, if asked, writes the walkthrough. Findings go to standard output and
// trouble with the walkthrough to standard error, so JSON output stays parseable. The exit code is
// 1 for an error finding, a bad folder or a walkthrough that wasn't written.
struct ExploreCommandOptions {
  std::string game;
  ExploreOptions search;
  std::string walkthrough;
  bool json = false;
  std::size_t memory_mb = 0;  // 0: the search's default
};

int run_explore(ExploreCommandOptions& options) {
  if (require_game_folder("explore", options.game)) return 1;
  // Progress shows only when standard error is a terminal, so redirected logs stay free of it.
  options.search.progress = isatty(STDERR_FILENO) != 0;
  // MB to bytes: 16 becomes 16,777,216. A 0 leaves the default of ExploreOptions in place.
  if (options.memory_mb != 0) options.search.memory = options.memory_mb << 20;
  const GameModel game = read_game(options.game);
  const ExploreResult result = explore_game(game, options.search);
  bool errors = false;
  if (options.json) {
    std::cout << explore_json(result);
  } else {
    for (const Finding& finding : result.findings) std::cout << format_finding(finding) << "\n";
    std::cout << game.shown << ": " << describe_summary(result.summary) << "\n";
  }
  // Only errors count towards the exit code; a game with nothing but warnings and notes exits 0.
  for (const Finding& finding : result.findings)
    errors = errors || finding.severity == Severity::error;
  if (!options.walkthrough.empty()) {
    // Asking for a walkthrough makes a missing win a failure, even when the search itself reported
    // no error.
    if (result.walkthrough.empty()) {
      std::cerr << "kovarn-author explore: no win found, so no walkthrough was written\n";
      return 1;
    }
    const std::filesystem::path out = options.walkthrough;
    std::filesystem::path scratch = out;
    // += adds to the file name without a separator, so win.txt gets the scratch file win.txt.part
    // in the same folder.
    scratch += ".part";
    if (const FileResult written = replace_file(out, scratch, result.walkthrough); !written) {
      std::cerr << "kovarn-author explore: cannot write " << options.walkthrough << ": "
                << written.reason() << "\n";
      return 1;
    }
  }
  return errors ? 1 : 0;
}

}  // namespace

Subcommand add_explore_command(CLI::App& app) {
  // The parser keeps references to these fields and fills them after this function has returned,
  // so they live on the heap.
  auto options = std::make_shared<ExploreCommandOptions>();
  CLI::App* explore = app.add_subcommand(
      "explore",
      "Plays every way the game can go, breadth first from the start, and reports what that "
      "shows about the whole game (can it be won, scores, soft-locks, what no path reaches) "
      "as PATH:LINE: error|warning|note: ...; exits 1 when an error was found");
  explore->add_option("GAME", options->game, "the game folder")->required();
  // The range starts at 1, so a search without a depth limit is had by leaving the option out, not
  // by giving 0.
  explore
      ->add_option("--depth", options->search.depth,
                   "the most commands a path has (default: no limit, the search runs until no "
                   "new state is left or the state budget is spent)")
      ->check(CLI::Range(1, 30000));
  explore->add_option("--states", options->search.states, "the most distinct states kept")
      ->default_val(options->search.states)
      ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
  // Goes into memory_mb rather than the search's byte count, which run_explore sets from it.
  explore
      ->add_option("--memory", options->memory_mb,
                   "the most memory in MB the search's tables of states take (default: 1024)")
      ->check(CLI::Range(std::size_t{16}, std::size_t{1} << 24));
  explore
      ->add_option("--threads", options->search.threads,
                   "game contexts played at once (default: one for each processor)")
      ->check(CLI::Range(0u, 1024u));
  explore->add_option("--write-walkthrough", options->walkthrough,
                      "write the shortest win with the highest score as a walkthrough for test");
  explore->add_flag("--json", options->json, "the findings and the summary as one JSON object");
  // Capturing the shared pointer by value keeps the options alive for as long as the callback
  // exists.
  return {explore, [options] { return run_explore(*options); }};
}

}  // namespace kovarn::author
