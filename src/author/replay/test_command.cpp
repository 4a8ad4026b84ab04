// kovarn-author test [PATH...] [--game DIR] [--welcome FILE] [--fail-fast] [--max-failures N]
// [--bless] [--coverage] [--coverage-lcov FILE]: walkthroughs replayed in parallel, one game
// context each, then the failures, "N passed, M failed" and what no walkthrough ran.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "author/model/commands.h"
#include "author/model/findings.h"
#include "author/model/welcome.h"
#include "author/replay/coverage.h"
#include "author/replay/replay.h"
#include "author/replay/walkthrough.h"
#include "files/file_writes.h"
#include "files/folders.h"
#include "files/whole_file.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Replays walkthrough files on several threads and prints their results in the order they were
// collected. run_test makes one Job per file and settles its game and welcome picture before a
// thread starts; play_all then lets each worker fill in the jobs it draws, and printing and
// coverage wait until the threads have been joined. A job carries its own failures and coverage
// recorder, so the workers share only the job counter and the options, which they do not change. A
// text in a job's problem means that it is not played or could not be read, and it counts as
// failed.
struct TestOptions {
  std::vector<std::string> paths;
  std::string game;
  std::string welcome;
  bool fail_fast = false;
  int max_failures = 10;
  bool bless = false;
  bool coverage = false;
  std::string lcov;
  int jobs = 0;
};

struct Job {
  fs::path file;
  std::string shown;
  fs::path game;
  fs::path welcome;
  std::string problem;  // why it cannot be played
  std::vector<WalkFailure> failures;
  std::size_t blessed = 0;  // "=" lines --bless rewrote
  CoverageRecorder coverage;
};

// Walkthrough files: a file as given, or every *.txt of a folder in name order; a game folder
// stands for its tests/ folder.
std::vector<fs::path> walkthrough_files(const std::vector<std::string>& paths, bool& missing) {
  std::vector<fs::path> files;
  for (std::string path : paths) {
    std::error_code error;
    // Both int.vor and a tests folder are needed for a path to be taken as a game; any other
    // folder is searched for *.txt itself, without its subfolders.
    if (fs::is_regular_file(fs::path(path) / "int.vor", error) &&
        fs::is_directory(fs::path(path) / "tests", error)) {
      path = (fs::path(path) / "tests").string();
    }
    if (fs::is_directory(path, error)) {
      std::vector<fs::path> found;
      for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".txt" && it->is_regular_file(error))
          found.push_back(it->path());
      }
      // A directory iterator gives no set order. Sorting each folder by itself keeps the order in
      // which the paths were given.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, error)) {
      files.emplace_back(path);
    } else {
      std::cerr << "kovarn-author test: " << path << ": no such walkthrough or folder\n";
      // The remaining paths are still played, but run_test returns 1 at the end even if they pass.
      missing = true;
    }
  }
  return files;
}

// Settles which game a job plays: --game if given, otherwise the folder above the tests folder the
// file is in. When that fails it leaves the reason in job.problem, and play then skips the job.
void find_game(Job& job, const std::string& game_option, WelcomeChooser& welcome) {
  std::error_code error;
  if (!game_option.empty()) {
    job.game = game_option;
  } else {
    // Made absolute only to look at the folder names, so that a bare "a.txt" given from inside
    // tests is recognised too.
    const fs::path folder = fs::absolute(job.file, error).parent_path();
    if (folder.filename() == "tests" &&
        fs::is_regular_file(folder.parent_path() / "int.vor", error)) {
      // Keeps the path relative if it was given so: "tests/a.txt" gives "tests/..", and "a.txt",
      // which has no parent part, gives "..".
      job.game = job.file.parent_path().empty() ? fs::path("..") : job.file.parent_path() / "..";
    } else {
      job.problem =
          "no game to play: keep the walkthrough in GAME/tests/ or name the game with "
          "--game DIR";
      return;
    }
  }
  job.game = game_folder_path(job.game);
  if (const std::error_code missing = game_folder_error(job.game)) {
    job.problem = no_game_folder(job.game, missing);
    return;
  }
  job.welcome = welcome.picture_for(job.game, job.problem);
}

// Writes the game's answers into the walkthrough's failing "=" lines; the failures left are
// those --bless does not mend.
void bless(Job& job, const std::string& content) {
  std::map<int, std::string> texts;
  std::vector<WalkFailure> left;
  for (WalkFailure& failure : job.failures) {
    // One text is taken per line, the first found. A further failure on the same line stays in the
    // list, as do failures without a nearest text, so the job still fails.
    if (failure.blessed && texts.count(failure.line) == 0) {
      texts[failure.line] = *failure.blessed;
    } else {
      left.push_back(std::move(failure));
    }
  }
  job.failures = std::move(left);
  // With nothing to bless the file is not written at all.
  if (texts.empty()) return;
  fs::path scratch = job.file;
  // Appends to the name, so "a.txt" is prepared as "a.txt.part" beside it, a name the *.txt search
  // passes over.
  scratch += ".part";
  if (const FileResult written =
          replace_file(job.file, scratch, with_contains_texts(content, texts));
      !written) {
    job.failures.insert(job.failures.begin(),
                        WalkFailure{0, "cannot be written: " + written.reason(), std::nullopt});
    return;
  }
  job.blessed = texts.size();
}

void play(Job& job, const TestOptions& options) {
  if (!job.problem.empty()) return;
  std::optional<std::string> content = read_whole_file(job.file).bytes;
  if (!content) {
    job.problem = "cannot be read";
    return;
  }
  const Walkthrough walk = parse_walkthrough(*content, job.shown);
  ReplaySetup setup{job.game, job.welcome, &job.coverage};
  setup.fail_fast = options.fail_fast;
  setup.blessing = options.bless;
  job.failures = replay_walkthrough(walk, setup);
  // Uses the text read before the replay, because the failures' line numbers refer to exactly that
  // text.
  if (options.bless) bless(job, *content);
}

void play_all(std::vector<Job>& jobs, const TestOptions& options, int workers) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to one worker only, so no two threads touch the same
    // job. The vector must not grow or shrink while they run.
    for (std::size_t i = next++; i < jobs.size(); i = next++) play(jobs[i], options);
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread works too, and starts no more threads than there are
  // jobs: 8 workers with 3 jobs make 2 threads and the caller.
  for (int i = 1; i < workers && static_cast<std::size_t>(i) < jobs.size(); ++i)
    threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
}

// The failures of one walkthrough, at most cap of them (0: all), then how many were left out.
void print_failures(const Job& job, int cap) {
  // With 12 failures and a cap of 10, 10 are printed and 2 are counted as left out.
  const std::size_t shown =
      cap > 0 ? std::min<std::size_t>(job.failures.size(), cap) : job.failures.size();
  for (std::size_t i = 0; i < shown; ++i) {
    const WalkFailure& failure = job.failures[i];
    std::cout << job.shown << ":" << failure.line << ": " << failure.message << "\n";
  }
  if (const std::size_t left = job.failures.size() - shown; left > 0) {
    std::cout << job.shown << ": " << left << " more " << (left == 1 ? "failure" : "failures")
              << " left out (--max-failures 0 shows them all, --fail-fast only the first)\n";
  }
}

// The lines no walkthrough ran and the totals, per game; the lcov tracefile when asked for.
bool report_coverage(const std::vector<Job>& jobs, const TestOptions& options) {
  std::map<fs::path, CoverageRecorder> by_game;
  for (const Job& job : jobs) {
    // Walkthroughs of the same game are added together, so a line counts as reached if any of them
    // ran it.
    if (job.problem.empty()) by_game[job.game].merge(job.coverage);
  }
  std::vector<Coverage> games;
  for (const auto& [game, ran] : by_game) {
    games.push_back(line_coverage(game, ran));
    // With only --coverage-lcov the coverage is still worked out for the tracefile, but nothing is
    // printed.
    if (!options.coverage) continue;
    for (const Finding& line : games.back().not_reached) {
      std::cout << line.file << ":" << line.line << ": not reached: " << line.message << "\n";
    }
    std::cout << coverage_totals(game.string(), games.back()) << "\n";
  }
  if (options.lcov.empty()) return true;
  const fs::path out = options.lcov;
  fs::path scratch = out;
  scratch += ".part";
  if (const FileResult written = replace_file(out, scratch, lcov_tracefile(games)); !written) {
    std::cerr << "kovarn-author test: cannot write " << options.lcov << ": " << written.reason()
              << "\n";
    return false;
  }
  return true;
}

int run_test(const TestOptions& options) {
  bool missing = false;
  WelcomeChooser welcome(options.welcome);
  std::vector<std::string> paths = options.paths;
  if (paths.empty()) paths.push_back("tests");
  std::vector<Job> jobs;
  for (const fs::path& file : walkthrough_files(paths, missing)) {
    Job job;
    job.file = file;
    job.shown = file.lexically_normal().string();
    find_game(job, options.game, welcome);
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) {
    std::cerr << "kovarn-author test: no walkthroughs found\n";
    return 1;
  }
  // hardware_concurrency may return 0 when the number is not known; one worker is used then.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  play_all(jobs, options, options.jobs > 0 ? options.jobs : static_cast<int>(cores));

  int passed = 0, failed = 0;
  for (const Job& job : jobs) {
    if (!job.problem.empty()) std::cout << job.shown << ": " << job.problem << "\n";
    if (job.blessed > 0) {
      std::cout << job.shown << ": blessed " << job.blessed
                << (job.blessed == 1 ? " line" : " lines") << " with the game's answers\n";
    }
    print_failures(job, options.max_failures);
    // Blessed lines are no longer among the failures, so a walkthrough whose every failure was
    // blessed counts as passed.
    const bool ok = job.problem.empty() && job.failures.empty();
    ++(ok ? passed : failed);
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  if (options.coverage || !options.lcov.empty()) {
    if (!report_coverage(jobs, options)) return 1;
  }
  return failed > 0 || missing ? 1 : 0;
}

}  // namespace

Subcommand add_test_command(CLI::App& app) {
  // CLI11 writes the parsed values into these fields through references, after this function has
  // returned. The returned lambda shares ownership and so keeps them alive until the command runs.
  auto options = std::make_shared<TestOptions>();
  CLI::App* test = app.add_subcommand(
      "test",
      "Replays walkthroughs, each in a fresh copy of its game, in parallel; prints each "
      "failing check as FILE:LINE with the expected text beside the game's, the difference "
      "marked, then N passed, M failed; exits 1 on a failure");
  test->add_option("PATH", options->paths,
                   "a walkthrough file or a folder of *.txt (default: tests), or a game "
                   "folder for its tests/; one kept in GAME/tests/ plays GAME");
  test->add_option("--game", options->game, "the game folder the walkthroughs play");
  test->add_option("--welcome", options->welcome,
                   "the welcome picture to play with (default: welcome2.gfx beside the game, "
                   "else the installed one, else the one built into kovarn-author)");
  test->add_flag("--fail-fast", options->fail_fast, "stop each walkthrough at its first failure");
  test->add_option("--max-failures", options->max_failures,
                   "failures printed per walkthrough, the rest counted (default 10; 0: all)")
      ->check(CLI::NonNegativeNumber);
  test->add_flag("--bless", options->bless,
                 "write the game's current answers into the failing = lines of the "
                 "walkthroughs; other lines stay as they are");
  test->add_flag("--coverage", options->coverage,
                 "then list every statement and description line no walkthrough ran (a room "
                 "or block never reached as one line) and the totals of lines, blocks, rooms, "
                 "pictures and timers reached");
  test->add_option("--coverage-lcov", options->lcov,
                   "write the line coverage to FILE as an lcov tracefile");
  test->add_option("-j,--jobs", options->jobs, "walkthroughs played at once (default: all cores)");
  return {test, [options] { return run_test(*options); }};
}

}  // namespace kovarn::author
