// kovarn-author test [PATH...] [--game DIR] [--coverage]: walkthroughs replayed in parallel,
// one game context each, then the failures, "N passed, M failed" and what no walkthrough ran.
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

#include "author/commands.h"
#include "author/findings.h"
#include "author/game_model.h"
#include "author/replay.h"
#include "author/walkthrough.h"
#include "author/welcome.h"
#include "files/whole_file.h"
#include "interpreter/game_files.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Replays walkthrough files against their games and reports the result. Each file becomes a Job,
// which find_game completes with a game folder and a welcome picture; worker threads then play the
// jobs, and only after they are joined does the main thread print and count. A job that cannot be
// played carries its reason in problem, and the later steps pass over it. With coverage asked for,
// the recorders of the played jobs are merged by game and compared with the game's own source.
struct TestOptions {
  std::vector<std::string> paths;
  std::string game;
  bool coverage = false;
  int jobs = 0;
};

// One walkthrough with its inputs and results. A single worker writes to it during the replay, so
// its fields need no lock. A non-empty problem means it was not played, which counts as failed
// just as a failed check does.
struct Job {
  fs::path file;
  std::string shown;
  fs::path game;
  fs::path welcome;
  std::string problem;  // why it cannot be played
  std::vector<WalkFailure> failures;
  CoverageRecorder coverage;
};

// Walkthrough files: a file as given, or every *.txt of a folder in name order.
std::vector<fs::path> walkthrough_files(const std::vector<std::string>& paths, bool& missing) {
  std::vector<fs::path> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      std::vector<fs::path> found;
      for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".txt" && it->is_regular_file(error))
          found.push_back(it->path());
      }
      // Directory iteration has no fixed order. Only the files of this folder are sorted, so the
      // paths given keep their own order.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, error)) {
      files.emplace_back(path);
    } else {
      std::cerr << "kovarn-author test: " << path << ": no such walkthrough or folder\n";
      // The other paths are still played; the flag only turns the exit status into 1.
      missing = true;
    }
  }
  return files;
}

// Fills in the job's game and welcome picture, or its problem. A game named by the option wins;
// otherwise the file has to lie in a folder called tests whose parent holds int.vor.
void find_game(Job& job, const std::string& game_option) {
  std::error_code error;
  if (!game_option.empty()) {
    job.game = game_option;
  } else {
    const fs::path folder = fs::absolute(job.file, error).parent_path();
    if (folder.filename() == "tests" &&
        fs::is_regular_file(folder.parent_path() / "int.vor", error)) {
      // Built from the path as given, not the absolute one, so messages stay as short as what was
      // typed. A bare intro.txt, run from inside tests, has no parent path and gives "..".
      job.game = job.file.parent_path().empty() ? fs::path("..") : job.file.parent_path() / "..";
    } else {
      job.problem =
          "no game to play: keep the walkthrough in GAME/tests/ or name the game with "
          "--game DIR";
      return;
    }
  }
  job.game = job.game.lexically_normal();
  // demo/tests/.. normalizes to demo/, which has an empty filename, and this makes it demo.
  // Coverage is grouped by this path, so demo and demo/ have to end up the same.
  if (job.game.filename().empty()) job.game = job.game.parent_path();
  if (!fs::is_directory(job.game, error)) {
    job.problem = "the game folder " + job.game.string() + " does not exist";
    return;
  }
  job.welcome = welcome_picture_for(job.game);
  if (job.welcome.empty()) {
    job.problem =
        "no welcome picture welcome2.gfx beside " + job.game.string() + " and none installed";
  }
}

// Runs on a worker thread and changes nothing but its own job.
void play(Job& job) {
  if (!job.problem.empty()) return;
  std::optional<std::string> content = read_whole_file(job.file).bytes;
  if (!content) {
    job.problem = "cannot be read";
    return;
  }
  const Walkthrough walk = parse_walkthrough(*content, job.shown);
  // The replay gets a pointer to this job's recorder, so the vector of jobs must not grow or move
  // while workers run.
  ReplaySetup setup{job.game, job.welcome, &job.coverage};
  job.failures = replay_walkthrough(walk, setup);
}

void play_all(std::vector<Job>& jobs, int workers) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // next++ hands out each index once, so no two threads get the same job, and a thread that
    // finishes early takes the next one waiting.
    for (std::size_t i = next++; i < jobs.size(); i = next++) play(jobs[i]);
  };
  std::vector<std::thread> threads;
  // Counting starts at 1 because the calling thread works too. No more threads start than there
  // are jobs: 4 workers and 2 jobs make one extra thread.
  for (int i = 1; i < workers && static_cast<std::size_t>(i) < jobs.size(); ++i)
    threads.emplace_back(work);
  work();
  // The threads use next and work by reference, so they have to end before this function returns;
  // the joins also make their results visible to the caller.
  for (std::thread& thread : threads) thread.join();
}

// "PATH:LINE: not reached: ..." for every room, block and ITEM of the game that no walkthrough
// ran.
std::vector<Finding> not_reached(const fs::path& folder, const CoverageRecorder& ran) {
  const GameModel game = read_game(folder);
  std::vector<Finding> lines;
  auto add = [&](const SourceFile& file, std::size_t index, std::string what) {
    lines.push_back({file.shown, file.lines[index].number, Severity::note, std::move(what)});
  };
  auto blocks = [&](const SourceFile& file, const std::vector<Block>& all,
                    const std::string& room) {
    for (const Block& block : all) {
      if (!block.findable || !block.first) continue;
      const std::string& label = file.lines[block.label].text;
      const std::pair<std::string, std::string> key{room, label};
      // A block of act.vor runs from whichever room the player is in.
      bool reached = ran.blocks.count(key) != 0;
      // A block that never ran is listed once, without its ITEM lines, which could not have run
      // either.
      if (!reached) {
        add(file, block.label, "the block " + label);
        continue;
      }
      for (const BodyLine& line : block.body) {
        if (line.role != BodyLine::Role::statement || line.statement != Statement::item) continue;
        const std::string item = text_from_column(file.lines[line.index].text, 6);
        // Items are told apart by room, label and text, not by line: two ITEM lines with the same
        // text in one block count as reached together.
        if (ran.items.count({key, item}) == 0)
          add(file, line.index, "ITEM " + item + " in " + label);
      }
    }
  };
  for (const auto& [name, room] : game.rooms) {
    if (!room.recognized) continue;
    // A room that was not entered still has its blocks listed after it.
    if (ran.rooms.count(name) == 0) add(room.source, room.marker, "the room " + name);
    blocks(room.source, room.blocks, name);
  }
  // Blocks from this file are looked up under an empty room name, so the recorder's keys for them
  // have to use the same.
  if (game.actions) blocks(game.actions->source, game.actions->blocks, std::string());
  sort_findings(lines);
  return lines;
}

int run_test(const TestOptions& options) {
  bool missing = false;
  std::vector<std::string> paths = options.paths;
  if (paths.empty()) paths.push_back("tests");
  std::vector<Job> jobs;
  for (const fs::path& file : walkthrough_files(paths, missing)) {
    Job job;
    job.file = file;
    job.shown = file.lexically_normal().string();
    find_game(job, options.game);
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) {
    std::cerr << "kovarn-author test: no walkthroughs found\n";
    return 1;
  }
  // hardware_concurrency may return 0 when the number is unknown; max makes that one worker.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  play_all(jobs, options.jobs > 0 ? options.jobs : static_cast<int>(cores));

  int passed = 0, failed = 0;
  for (const Job& job : jobs) {
    // Printing in job order after all the replays keeps the output the same however the threads
    // were scheduled.
    if (!job.problem.empty()) std::cout << job.shown << ": " << job.problem << "\n";
    for (const WalkFailure& failure : job.failures) {
      std::cout << job.shown << ":" << failure.line << ": " << failure.message << "\n";
    }
    const bool ok = job.problem.empty() && job.failures.empty();
    ++(ok ? passed : failed);
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  if (options.coverage) {
    std::map<fs::path, CoverageRecorder> by_game;
    for (const Job& job : jobs) {
      // Walkthroughs with failed checks count towards coverage too; only those that could not be
      // played are left out.
      if (job.problem.empty()) by_game[job.game].merge(job.coverage);
    }
    for (const auto& [game, ran] : by_game) {
      for (const Finding& line : not_reached(game, ran)) {
        std::cout << line.file << ":" << line.line << ": not reached: " << line.message << "\n";
      }
    }
  }
  // Places not reached are only notes and leave the status alone; a failed walkthrough or a
  // missing path makes it 1.
  return failed > 0 || missing ? 1 : 0;
}

}  // namespace

void add_test_command(CLI::App& app) {
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options.
  auto options = std::make_shared<TestOptions>();
  CLI::App* test = app.add_subcommand(
      "test",
      "Replays walkthroughs, each in a fresh copy of its game, in parallel; prints one "
      "line per failing check, then N passed, M failed; exits 1 on a failure");
  test->add_option("PATH", options->paths,
                   "a walkthrough file or a folder of *.txt (default: tests); one kept in "
                   "GAME/tests/ plays GAME");
  test->add_option("--game", options->game, "the game folder the walkthroughs play");
  test->add_flag("--coverage", options->coverage,
                 "then list every room, block and ITEM that no walkthrough ran");
  test->add_option("-j,--jobs", options->jobs, "walkthroughs played at once (default: all cores)");
  test->callback([options] { finish(run_test(*options)); });
}

}  // namespace kovarn::author
