// kovarn-author check GAME...: the findings of each game folder, one line each.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "author/check/check.h"
#include "author/check/fix.h"
#include "author/explore/explore.h"
#include "author/model/commands.h"

namespace kovarn::author {

namespace {

struct CheckOptions {
  std::vector<std::string> games;
  bool fix = false;
  bool verbose = false;
  bool explore = true;
  std::size_t states = check_states;
};

// Returns the exit code: 1 once any game had an error, else 0. The games are handled one after
// another, and a folder that fails does not stop the ones after it.
int run_check(const CheckOptions& options) {
  bool errors = false;
  for (const std::string& folder : options.games) {
    // A true result means the folder cannot be used: it counts as an error, and nothing is read
    // from it.
    if (require_game_folder("check", folder)) {
      errors = true;
      continue;
    }
    GameModel game = read_game(folder);
    if (options.fix) {
      FixResult fixed = fix_game(game);
      for (const std::string& change : fixed.changes) std::cout << change << "\n";
      for (const Finding& kept : fixed.not_fixed) std::cout << format_finding(kept) << "\n";
      for (const std::string& failure : fixed.failures) {
        std::cerr << "kovarn-author check: " << failure << ": cannot be replaced\n";
        errors = true;
      }
      // The model still holds the text from before the changes, so it is read again; otherwise the
      // findings below would report mistakes just mended.
      if (!fixed.changes.empty()) game = read_game(folder);
    }
    std::vector<Finding> findings = check_game(game);
    // The whole game: what a short search over its states shows.
    std::optional<ExploreSummary> explored;
    if (options.explore) {
      const ExploreResult search = explore_game(game, check_budget(options.states));
      // After the findings of single lines, which often explain them, in their own order.
      std::vector<Finding> faults = faults_found(search);
      // Sorted before they are appended: sorting the joined list would mix them in among the line
      // findings.
      sort_findings(faults);
      findings.insert(findings.end(), faults.begin(), faults.end());
      explored = search.summary;
    }
    // Indexed by the severity's numeric value, with slot 0 read below as the errors. A severity
    // whose value is above 2 would write past the end, so a new one needs a larger array.
    int counts[3] = {};
    for (const Finding& finding : findings) {
      std::cout << format_finding(finding) << "\n";
      ++counts[static_cast<int>(finding.severity)];
    }
    std::cout << folder << ": " << summary_line(findings);
    if (explored) std::cout << "; " << describe_summary(*explored);
    if (options.verbose) {
      std::cout << " (" << game.rooms.size() << " rooms, " << game.pictures.size() << " pictures)";
    }
    std::cout << "\n";
    // Warnings and notes leave the exit code alone, and a later game without errors does not clear
    // an earlier game's.
    errors = errors || counts[0] > 0;
  }
  return errors ? 1 : 0;
}

}  // namespace

Subcommand add_check_command(CLI::App& app) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The returned callback holds a copy of the pointer, which keeps them alive until the
  // run.
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = app.add_subcommand(
      "check",
      "Reads game folders as kovarn does and prints one line per mistake found, as "
      "PATH:LINE: error|warning|note: ...; exits 1 when an error was found");
  check->add_option("GAME", options->games, "a game folder (int.vor, rooms/, gfx/, ...)")
      ->required();
  check->add_flag("--fix", options->fix,
                  "mend what is mechanical (CR LF line ends, a byte-order mark, blanks and tabs "
                  "that break a line, blanks around labels, markers and names, blank drawing "
                  "lines, drawing records padded, UTF-8 text turned into code page 437), each "
                  "file replaced whole, and list the changes");
  check->add_flag("-v,--verbose", options->verbose,
                  "also count the rooms and pictures on each game's summary line");
  // The leading "!" makes CLI11 store false when the flag is given, so the field stays true
  // without it.
  check->add_flag("!--no-explore", options->explore,
                  "leave out the whole-game findings of a short search over the game's states "
                  "(kovarn-author explore searches further)");
  // The default comes from the struct, so the help text and an untouched run agree. A value of 0
  // is refused while parsing.
  check
      ->add_option("--states", options->states,
                   "the most distinct states the whole-game search keeps (the same on every "
                   "machine, so the same game gives the same findings)")
      ->default_val(options->states)
      ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
  return {check, [options] { return run_check(*options); }};
}

}  // namespace kovarn::author
