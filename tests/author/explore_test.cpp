// explore on the fixture games of tests/games/explore, each made to show one whole-game fault:
// the finding, the line it stands at and the shortest path into it; then the sample game, which
// can be won with the full score and has no stuck state, and whose written walkthrough passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "author/explore/explore.h"
#include "author/model/game_model.h"
#include "author/replay/replay.h"
#include "author/replay/walkthrough.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::run_author;
using kovarn::testing::run_kovarn;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;

struct Case {
  const char* game;
  const char* file;  // the finding's file, below the game folder
  int line;
  Severity severity;
  const char* words;  // what its message says
  const char* path;   // the shortest commands into it, as the message writes them
  int depth = 12;     // deep enough to see every state of the game, where it has an end
};

const Case cases[] = {
    {"no_win", "int.vor", 4, Severity::error, "no way to WIN from the start", ""},
    {"trapped", "rooms/yard.rm", 8, Severity::warning, "soft-lock (stuck)", "> down"},
    {"repeat_score", "rooms/chapel.rm", 9, Severity::warning, "points earned twice",
     "> pray; pray"},
    {"wrong_guard", "rooms/beach.rm", 12, Severity::warning, "points earned twice",
     "> take coin; take coin"},
    {"max_too_high", "int.vor", 6, Severity::warning,
     "no winning path reaches the maximum score 50; the most a win reaches is 10 (a maximum of "
     "10 would fit)",
     ""},
    {"max_too_low", "rooms/shop.rm", 11, Severity::error,
     "this SCORE line takes the score to 10, past the maximum 5 of ", ", on the way: > buy bread"},
    {"score_after_win", "rooms/hall.rm", 10, Severity::note,
     "no path runs this SCORE line, so no win reaches the maximum score 10", ""},
    {"item_lost", "rooms/pier.rm", 17, Severity::warning, "soft-lock (stuck)",
     "> take key; throw key"},
    {"dead_timer", "rooms/parlour.rm", 14, Severity::warning,
     "the timer KETTLE never fires on any path", "", 120},
    // Why no path wins: the link nearest to the WIN that no path reaches, followed back through
    // the guards and the lines that could satisfy them to the key no way leads to.
    {"why_not", "rooms/cellar.rm", 4, Severity::error, "why no path wins: the WIN at ",
     "gate.rm:10 waits on the CHKITEM for $open at "},
    {"why_not", "rooms/cellar.rm", 4, Severity::error, "$open is given only at ",
     "key is given only at "},
    {"why_not", "rooms/cellar.rm", 4, Severity::error, "cellar.rm:4, which needs the room cellar",
     "and no GOTO or %P that any path runs leads into it"},
    {"no_win", "int.vor", 4, Severity::error,
     "why no path wins: no block that kovarn can find holds a WIN", ""},
    {"deadline", "act.vor", 3, Severity::note,
     "soft-lock (doomed): too late to win after 2 commands: the timer $DUSK at ", ": > z; z"},
    {"endless_pass", "rooms/hall.rm", 5, Severity::error, "an endless pass between rooms by %P",
     "never waits for a command again: > in"},
};

fs::path fixture(const std::string& name) {
  return source_dir() / "tests" / "games" / "explore" / name;
}

std::string shown(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += format_finding(finding) + "\n";
  return text;
}

TEST(Explore, FindsEachFixtureGamesFaultAtItsLineWithItsShortestPath) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    const GameModel game = read_game(fixture(c.game));
    ExploreOptions options;
    options.depth = c.depth;
    const ExploreResult result = explore_game(game, options);
    const std::string file = game.shown_path(c.file);
    const auto found =
        std::find_if(result.findings.begin(), result.findings.end(), [&](const Finding& f) {
          return f.file == file && f.line == c.line && f.severity == c.severity &&
                 f.message.find(c.words) != std::string::npos &&
                 f.message.find(c.path) != std::string::npos;
        });
    EXPECT_NE(found, result.findings.end())
        << "wanted " << file << ":" << c.line << " " << c.words << " " << c.path << " in\n"
        << shown(result.findings);
  }
}

// The shortest path is the first the breadth-first search meets: a longer way into the same
// fault (pray three times) is not the one named.
TEST(Explore, NamesTheShortestPathAndEachFaultOnce) {
  ExploreOptions options;
  options.depth = 12;
  const ExploreResult result = explore_game(read_game(fixture("repeat_score")), options);
  int twice = 0;
  for (const Finding& finding : result.findings) {
    if (finding.message.find("points earned twice") == std::string::npos) continue;
    ++twice;
    EXPECT_TRUE(finding.message.ends_with(": > pray; pray")) << finding.message;
    EXPECT_EQ(finding.commands, (std::vector<std::string>{"pray", "pray"}));
  }
  EXPECT_EQ(twice, 1) << shown(result.findings);
  EXPECT_FALSE(result.summary.exhausted);  // the score grows with every prayer
  EXPECT_TRUE(result.summary.complete);
  EXPECT_EQ(result.summary.bound, "depth");
}

// The same findings whatever the number of game contexts playing at once.
TEST(Explore, GivesTheSameResultOnOneThreadAsOnMany) {
  const GameModel game = read_game(fixture("item_lost"));
  ExploreOptions one, many;
  one.threads = 1;
  many.threads = 8;
  const ExploreResult a = explore_game(game, one), b = explore_game(game, many);
  EXPECT_EQ(shown(a.findings), shown(b.findings));
  EXPECT_EQ(a.summary.states, b.summary.states);
}

TEST(Explore, StopsAtTheStateBudgetAndSaysSo) {
  ExploreOptions options;
  options.states = 10;
  const ExploreResult result = explore_game(read_game(fixture("repeat_score")), options);
  EXPECT_EQ(result.summary.states, 10u);
  EXPECT_FALSE(result.summary.complete);
  EXPECT_EQ(result.summary.bound, "states");
  EXPECT_NE(describe_summary(result.summary).find("stopped at the state budget"),
            std::string::npos);
  EXPECT_EQ(describe_summary(result.summary).find("complete"), std::string::npos);
  EXPECT_FALSE(result.summary.exhausted);
  // No state left unexplored is taken for a soft-lock.
  for (const Finding& finding : result.findings) {
    EXPECT_EQ(finding.message.find("soft-lock"), std::string::npos) << finding.message;
  }
}

// A search cut short by its depth or its budget proves nothing about a win it did not reach:
// explore says so, and check, whose budget depends on the machine's speed, leaves it out.
TEST(Explore, ANoWinCutShortByTheSearchIsNoFaultForCheck) {
  const GameModel game = read_game(source_dir() / "games" / "lighthouse");
  for (const auto& [depth, states] : {std::pair{10, std::size_t{4'000'000}}, {40, 500}}) {
    ExploreOptions options;
    options.depth = depth;
    options.states = states;
    const ExploreResult result = explore_game(game, options);
    ASSERT_TRUE(result.no_win_within_bounds) << depth << " " << states;
    const auto said = [&](const std::vector<Finding>& findings) {
      return std::any_of(findings.begin(), findings.end(), [&](const Finding& finding) {
        return finding.message == result.no_win_within_bounds->message;
      });
    };
    EXPECT_TRUE(said(result.findings));
    EXPECT_FALSE(said(faults_found(result)));
  }
}

// With no depth given the search runs until no new state is left: a dawn at step 70 is seen,
// by explore and by check at its own budget, where a search cut at 40 commands missed it.
TEST(Explore, RunsToItsEndWithNoDepthGiven) {
  const GameModel game = read_game(fixture("late_dawn"));
  const ExploreResult result = explore_game(game, ExploreOptions{});
  EXPECT_TRUE(result.summary.exhausted);
  EXPECT_EQ(result.summary.depth, 70);
  EXPECT_NE(describe_summary(result.summary).find("71 states to depth 70, complete,"),
            std::string::npos)
      << describe_summary(result.summary);
  const std::vector<Finding> faults = faults_found(explore_game(game, check_budget()));
  EXPECT_NE(shown(faults).find("act.vor:5: error: this SCORE line takes the score to 20, past "
                               "the maximum 10 of "),
            std::string::npos)
      << shown(faults);
}

// Two states are the same only when their keys are: a hash of 12 bits, far fewer values than the
// search has states, gives the same states, the same findings and the same walkthrough.
TEST(Explore, AWeakHashLeavesTheSearchUnchanged) {
  const GameModel game = read_game(source_dir() / "games" / "lighthouse");
  ExploreOptions options;
  options.depth = 22;
  const ExploreResult plain = explore_game(game, options);
  options.hash = [](std::string_view key) -> std::uint64_t {
    return std::hash<std::string_view>{}(key)&0xFFF;
  };
  const ExploreResult weak = explore_game(game, options);
  EXPECT_GT(plain.summary.states, 0x1000u * 10);
  EXPECT_EQ(weak.summary.states, plain.summary.states);
  EXPECT_EQ(shown(weak.findings), shown(plain.findings));
  EXPECT_EQ(weak.walkthrough, plain.walkthrough);
}

// check's search is bounded by a number of states, not by time: its findings and summary are the
// same however fast the machine plays, here one game context against three (on a budget a fifth
// of check's own, to stay quick).
TEST(Explore, ChecksBudgetGivesTheSameSearchAtAnySpeed) {
  const GameModel game = read_game(source_dir() / "games" / "lighthouse");
  ExploreOptions slow = check_budget(check_states / 5), fast = check_budget(check_states / 5);
  slow.threads = 1;
  fast.threads = 3;
  const ExploreResult a = explore_game(game, slow), b = explore_game(game, fast);
  EXPECT_EQ(a.summary.states, check_states / 5);
  EXPECT_EQ(a.summary.states, b.summary.states);
  EXPECT_EQ(a.summary.depth, b.summary.depth);
  EXPECT_EQ(shown(faults_found(a)), shown(faults_found(b)));
  EXPECT_EQ(shown(a.findings), shown(b.findings));
}

// Behaviours of the search each held by a fixture game: what its findings and summary must say
// and must not.
struct SearchCase {
  const char* game;
  int depth;
  std::size_t states;
  std::vector<std::string> said, not_said;
};

TEST(Explore, HoldsEachBehaviourOfTheSearch) {
  const SearchCase search_cases[] = {
      // A move that only sets a timer (and loses) leaves it to no other move from its state: SING,
      // played next from the start, starts without it, so the timer never fires.
      {"timer_handed",
       0,
       4'000'000,
       {"act.vor:2: warning: the timer $BOOM never fires on any path\n"},
       {"score of 7", "$BOOM never fires on any path within"}},
      // The move that dooms the game while the player can still act is one finding, at its way
      // in; the moves after it are not.
      {"doomed_way_in",
       0,
       4'000'000,
       {"rooms/hall.rm:9: note: soft-lock (doomed): from here on the game can only be lost; this "
        "line made it so (and 190 other states like it), on the way: > break\n"},
       {"too late to win", "act.vor:2: note: soft-lock", "act.vor:3: note: soft-lock"}},
      // A deadline is one finding, at the timer that ends the game, not one at each ordinary
      // move that spent the last spare step (READ NOTICE, TAKE KEY).
      {"deadline",
       0,
       4'000'000,
       {"ends the game first (the latest a win is still possible: after 2 commands)"},
       {"rooms/yard.rm:11: note: soft-lock", "rooms/yard.rm:16: note: soft-lock",
        "int.vor:4: note: soft-lock"}},
      // What no path reaches because no path wins folds under why.
      {"why_not",
       0,
       4'000'000,
       {"leads into it; because of it 1 line no path reaches: ",
        "rooms/cellar.rm:1 (no path enters the room cellar)"},
       {"warning: no path enters the room cellar"}},
      // A game that cannot be won still says the highest score a path reaches.
      {"no_win",
       0,
       4'000'000,
       {"int.vor:6: note: with no win, the highest score any path reaches is 0 of 0 points"},
       {}},
      // A search cut by its state budget is not complete.
      {"repeat_score", 0, 10, {"explored 10 states to depth "}, {"complete"}},
      // Within --depth 2 only the 1-point win is seen: the full-score win beyond the depth is no
      // reason to call the maximum too high.
      {"late_full_score",
       2,
       4'000'000,
       {"the game can be won in 1 command with 1 of 10 points", "complete to depth 2"},
       {"no winning path reaches the maximum score"}},
      {"late_full_score",
       0,
       4'000'000,
       {"the highest score a win reaches is 10 of 10 points"},
       {"no winning path reaches the maximum score"}},
      // The only timer is set 98 steps ahead: the step counter counts in the state from the start,
      // so the state after one wait (too late to set it) is not taken for the start.
      {"timer_98",
       0,
       4'000'000,
       {"the game can be won in 99 commands", "rooms/hall.rm:1: warning: soft-lock (stuck)",
        "on the way: > z\n", "explored 102 states to depth 99, complete,"},
       {}},
  };
  for (const SearchCase& c : search_cases) {
    SCOPED_TRACE(std::string(c.game) + " depth " + std::to_string(c.depth));
    ExploreOptions options;
    options.depth = c.depth;
    options.states = c.states;
    const ExploreResult result = explore_game(read_game(fixture(c.game)), options);
    const std::string all = shown(result.findings) + describe_summary(result.summary);
    for (const std::string& words : c.said) EXPECT_NE(all.find(words), std::string::npos) << all;
    for (const std::string& words : c.not_said)
      EXPECT_EQ(all.find(words), std::string::npos) << words << " in\n" << all;
  }
}

TEST(Explore, TheSampleGameIsWonWithTheFullScoreAndItsWalkthroughPasses) {
  const fs::path folder = source_dir() / "games" / "lighthouse";
  const GameModel game = read_game(folder);
  ExploreOptions options;
  options.depth = 32;
  const ExploreResult result = explore_game(game, options);
  const std::string all = shown(result.findings);
  EXPECT_NE(all.find("note: the highest score a win reaches is 100 of 100 points, in 29 commands"),
            std::string::npos)
      << all;
  for (const Finding& finding : result.findings) {
    EXPECT_NE(finding.severity, Severity::error) << format_finding(finding);
    EXPECT_EQ(finding.message.find("(stuck)"), std::string::npos) << format_finding(finding);
  }
  // The one doomed way the story means: the glass cleaned on the gallery without the belt.
  EXPECT_NE(all.find("rooms/gallery.rm:76: note: soft-lock (doomed)"), std::string::npos) << all;

  ASSERT_FALSE(result.walkthrough.empty());
  const Walkthrough walk = parse_walkthrough(result.walkthrough, "explored.txt");
  ReplaySetup setup;
  setup.game = folder;
  setup.welcome = source_dir() / "games" / "welcome2.gfx";
  const std::vector<WalkFailure> failures = replay_walkthrough(walk, setup);
  for (const WalkFailure& failure : failures)
    ADD_FAILURE() << failure.line << ": " << failure.message;
  EXPECT_NE(result.walkthrough.find("status Keeper's Yard 0/100"), std::string::npos);
}

// explore plays a turn as kovarn does: the same commands print the same text, a timer firing on
// the way, and a label with a comma reached by typing it between double quotes, as kovarn reads
// it; the win and its walkthrough type it so too.
TEST(Explore, PlaysEachTurnAsKovarnDoes) {
  const GameModel game = read_game(fixture("comma_label"));
  const std::vector<std::string> typed{"look", "z", "\"push red,blue\"", "take gold"};
  const auto turns = explore_transcripts(game, typed);
  ASSERT_TRUE(turns.has_value());
  ASSERT_EQ(turns->size(), typed.size() + 1);
  std::string expected = turns->front();
  for (std::size_t i = 0; i < typed.size(); ++i)
    expected += "\n> " + typed[i] + "\n" + (*turns)[i + 1];
  // kovarn is answered differently after the win: the text is compared up to the question.
  const std::string question = "Try again? (Y/N) ";
  ASSERT_NE(expected.rfind(question), std::string::npos) << expected;
  expected.erase(expected.rfind(question) + question.size());
  EXPECT_NE(expected.find("A bell rings somewhere above."), std::string::npos) << expected;

  TempDir dir;
  fs::copy(fixture("comma_label"), dir / "comma_label", fs::copy_options::recursive);
  fs::copy(fixture("welcome2.gfx"), dir / "welcome2.gfx");
  const auto played = run_kovarn(dir.path(), kovarn::testing::keys_playing("comma_label", typed));
  EXPECT_EQ(played.status, 0) << played.errors;
  EXPECT_NE(played.transcript.find(expected), std::string::npos) << "explore:\n"
                                                                 << expected << "\nkovarn:\n"
                                                                 << played.transcript;

  ExploreOptions options;
  const ExploreResult result = explore_game(game, options);
  EXPECT_NE(shown(result.findings)
                .find("won in 2 commands with 10 of 10 points: > \"push "
                      "red,blue\"; take gold"),
            std::string::npos)
      << shown(result.findings);
  EXPECT_NE(result.walkthrough.find("\n> \"push red,blue\"\n"), std::string::npos)
      << result.walkthrough;
  // A command the line editor cannot give (a tab) or that no answer gives is no move.
  EXPECT_FALSE(explore_transcripts(game, {"push\tred"}).has_value());
}

TEST(ExploreCommand, ExitsOneOnAnErrorAndWritesJson) {
  TempDir dir;
  const auto no_win = run_author(dir.path(), {"explore", fixture("no_win").string()});
  EXPECT_EQ(no_win.status, 1);
  EXPECT_NE(no_win.transcript.find("int.vor:4: error: no way to WIN from the start"),
            std::string::npos)
      << no_win.transcript;
  EXPECT_NE(no_win.transcript.find("complete, in "), std::string::npos) << no_win.transcript;

  const auto json = run_author(dir.path(), {"explore", "--json", fixture("trapped").string()});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.transcript.find("\"line\": 8, \"severity\": \"warning\""), std::string::npos)
      << json.transcript;
  EXPECT_NE(json.transcript.find("\"exhausted\": true"), std::string::npos) << json.transcript;
  EXPECT_NE(json.transcript.find("on the way: > down\", \"commands\": [\"down\"]}"),
            std::string::npos)
      << json.transcript;

  const fs::path out = dir / "win.txt";
  const auto written = run_author(
      dir.path(), {"explore", "--write-walkthrough", out.string(), fixture("item_lost").string()});
  EXPECT_EQ(written.status, 0) << written.errors;
  const auto tested =
      run_author(dir.path(), {"test", "--game", fixture("item_lost").string(), out.string()});
  EXPECT_EQ(tested.status, 0) << tested.transcript << tested.errors;
}

}  // namespace
}  // namespace kovarn::author

namespace kovarn::author {
namespace {

// check takes the errors and warnings of a short search, says so in its summary, and leaves
// them out with --no-explore.
TEST(ExploreCommand, CheckIncludesTheWholeGameFindingsUnlessTold) {
  TempDir dir;
  const std::string game = source_dir().string() + "/tests/games/explore/trapped";
  const auto checked = run_author(dir.path(), {"check", "-v", game});
  EXPECT_NE(checked.transcript.find("rooms/yard.rm:8: warning: soft-lock (stuck)"),
            std::string::npos)
      << checked.transcript;
  EXPECT_NE(checked.transcript.find("explored 3 states to depth 2, complete"), std::string::npos)
      << checked.transcript;
  EXPECT_EQ(checked.transcript.find(": note: the game can be won"), std::string::npos)
      << checked.transcript;
  const auto plain = run_author(dir.path(), {"check", "-v", "--no-explore", game});
  EXPECT_EQ(plain.transcript.find("soft-lock"), std::string::npos) << plain.transcript;
  EXPECT_EQ(plain.transcript.find("explored"), std::string::npos) << plain.transcript;
}

}  // namespace
}  // namespace kovarn::author
