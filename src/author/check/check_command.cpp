// kovarn-author check GAME...: the findings of each game folder, one line each.
#include <CLI/CLI.hpp>
#include <algorithm>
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
#include "author/model/findings.h"
#include "author/model/wording.h"

namespace kovarn::author {

namespace {

struct CheckOptions {
  std::vector<std::string> games;
  bool fix = false;
  bool verbose = false;
  bool explore = true;
  std::size_t states = check_states;
};

// The search's "play ends with a failure (MESSAGE)" where a finding of a single line already
// says kovarn ends with that MESSAGE (a missing picture or room): one fault, reported once, at
// the line that causes it.
void drop_failures_found_already(const std::vector<Finding>& findings,
                                 std::vector<Finding>& faults) {
  constexpr std::string_view ends = "play ends with a failure (";
  std::erase_if(faults, [&](const Finding& fault) {
    const std::size_t at = fault.message.find(ends);
    if (at == std::string::npos) return false;
    const std::size_t start = at + ends.size();
    const std::size_t stop = fault.message.find(") ", start);
    const std::string message = fault.message.substr(
        start, (stop == std::string::npos ? fault.message.rfind(')') : stop) - start);
    const std::string said = "kovarn ends with \"" + message + "\"";
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& finding) {
      return finding.message.find(said) != std::string::npos;
    });
  });
}

int run_check(const CheckOptions& options) {
  bool errors = false;
  for (const std::string& folder : options.games) {
    if (require_game_folder("check", folder)) {
      errors = true;
      continue;
    }
    GameModel game = read_game(folder);
    if (options.fix) {
      FixResult fixed = fix_game(game);
      for (const std::string& change : fixed.changes) {
        std::cout << invisibles_named(change) << "\n";
      }
      for (const Finding& kept : fixed.not_fixed) std::cout << format_finding(kept) << "\n";
      for (const std::string& failure : fixed.failures) {
        std::cerr << "kovarn-author check: " << invisibles_named(failure)
                  << ": cannot be replaced\n";
        errors = true;
      }
      // Read again whether or not this run mended anything: another run may have mended the
      // files since they were first read, and the findings are of the files as they are now.
      game = read_game(folder);
    }
    std::vector<Finding> findings = check_game(game);
    // The whole game: what a short search over its states shows.
    std::optional<ExploreSummary> explored;
    if (options.explore) {
      const ExploreResult search = explore_game(game, check_budget(options.states));
      // After the findings of single lines, which often explain them, in their own order.
      std::vector<Finding> faults = faults_found(search);
      drop_failures_found_already(findings, faults);
      sort_findings(faults);
      findings.insert(findings.end(), faults.begin(), faults.end());
      explored = search.summary;
    }
    int counts[3] = {};
    for (const Finding& finding : findings) {
      std::cout << format_finding(finding) << "\n";
      ++counts[static_cast<int>(finding.severity)];
    }
    std::cout << invisibles_named(folder) << ": " << summary_line(findings);
    if (explored) std::cout << "; " << describe_summary(*explored);
    if (options.verbose) {
      std::cout << " (" << counted(game.rooms.size(), "room") << ", "
                << counted(game.pictures.size(), "picture") << ")";
    }
    std::cout << "\n";
    errors = errors || counts[0] > 0;
  }
  return errors ? 1 : 0;
}

}  // namespace

Subcommand add_check_command(CLI::App& app) {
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
  check->add_flag("!--no-explore", options->explore,
                  "leave out the whole-game findings of a short search over the game's states "
                  "(kovarn-author explore searches further)");
  check
      ->add_option("--states", options->states,
                   "the most distinct states the whole-game search keeps (the same on every "
                   "machine, so the same game gives the same findings)")
      ->default_val(options->states)
      ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
  return {check, [options] { return run_check(*options); }};
}

}  // namespace kovarn::author
