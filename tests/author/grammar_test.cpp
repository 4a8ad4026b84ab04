// The one grammar of the game's language: every statement and directive stands in it, in the
// order they are tested, with the columns of its arguments; and play and check read the same
// argument from the same line.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../interpreter/play_session.h"
#include "author/model/game_facts.h"
#include "author/model/game_model.h"
#include "interpreter/play_observer.h"
#include "interpreter/script_format.h"

namespace kovarn::testing {
namespace {

using author::GameFacts;

// A statement or directive as the game's language defines it.
struct Form {
  std::string_view keyword;
  Argument argument;
  std::size_t column = 0;
  std::size_t count_column = 0;
  std::size_t count_width = 0;
};

template <typename Grammar>
void expect_form(const Form& expected, const Grammar& form, std::string_view keyword) {
  EXPECT_EQ(keyword, expected.keyword);
  EXPECT_EQ(form.argument, expected.argument) << expected.keyword;
  EXPECT_EQ(form.column, expected.column) << expected.keyword;
  EXPECT_EQ(form.count_column, expected.count_column) << expected.keyword;
  EXPECT_EQ(form.count_width, expected.count_width) << expected.keyword;
}

TEST(Grammar, EveryStatementStandsInTheOrderTestedWithItsColumns) {
  const std::vector<Form> statements = {
      {"GOTO", Argument::room, 6},
      {"SCORE", Argument::points, 7},
      {"SAY", Argument::text, 5},
      {"ITEM", Argument::item, 6},
      {"SITEM", Argument::item, 7},
      {"RMITEM", Argument::item, 8},
      {"WAIT", Argument::none},
      {"CHKITEM", Argument::condition_item, 11, 9, 1},
      {"LOSE", Argument::none},
      {"WIN", Argument::none},
      {"TIMER", Argument::count_timer, 10, 7, 2},
      {"DISTIMER", Argument::timer, 10},
      {"LOADDRAW", Argument::picture, 10},
  };
  ASSERT_EQ(std::size(statement_forms), statements.size());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const StatementForm& form = statement_forms[i];
    expect_form(statements[i], form, form.keyword);
    // Each is found by its keyword in any case, and its form by its statement.
    EXPECT_EQ(statement_form(upper_case(std::string(form.keyword)) + " x"), &form);
    EXPECT_EQ(&form_of(form.statement), &form) << form.keyword;
  }
  EXPECT_EQ(end_line, "END");
  EXPECT_EQ(statement_of("end"), Statement::none);
  EXPECT_EQ(statement_of("SAYING hi"), Statement::say);
  EXPECT_EQ(statement_of("sitem x"), Statement::silent_item);  // SITEM is not SAY or ITEM
}

TEST(Grammar, EveryDirectiveStandsWithItsColumns) {
  const std::vector<Form> directives = {
      {"%I", Argument::item, 4},
      {"%N", Argument::item, 4},
      {"%G", Argument::item, 4},
      {"%R", Argument::item, 4},
      {"%T", Argument::count_timer, 7, 4, 2},
      {"%P", Argument::room, 4},
      {"%S", Argument::none},
      {"%D", Argument::picture, 4},
      {"%H", Argument::none},
  };
  ASSERT_EQ(std::size(directive_forms), directives.size());
  for (std::size_t i = 0; i < directives.size(); ++i) {
    const DirectiveForm& form = directive_forms[i];
    expect_form(directives[i], form, form.code);
    EXPECT_EQ(directive_form(std::string(form.code) + " x"), &form);
    EXPECT_EQ(&form_of(form.directive), &form) << form.code;
  }
  EXPECT_EQ(description_end, "%H");
  EXPECT_EQ(directive_of("%i lamp"), Directive::none);  // directives are written in capitals
  EXPECT_EQ(directive_of("%X hello"), Directive::none);
  EXPECT_FALSE(is_directive("%H"));
  EXPECT_TRUE(is_directive("%Ikey"));
}

// What a game played up to its second command shows of what its lines read: each as
// "KIND NAME" (room, held, timer, picture, said, score).
class Onlooker : public PlayObserver {
 public:
  void room_entered(const std::string& room) override {
    if (room != "hall") readings.insert("room " + room);
  }
  void block_run(const std::string&, bool) override {}
  void item_statement(const std::string&) override {}
  void picture_shown(const std::string& name) override { readings.insert("picture " + name); }
  std::set<std::string> readings;
};

std::vector<std::string> script_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    if (end > start) lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// What check's facts read from the game's lines, in the same form (way, give, take, test,
// timer, stop, picture).
std::set<std::string> check_readings(const GameFacts& facts) {
  std::set<std::string> readings;
  for (const auto& [from, rooms] : facts.moves) {
    for (const std::string& room : rooms) readings.insert("way " + room);
  }
  for (const auto& [item, places] : facts.given) readings.insert("give " + item);
  for (const auto& [item, places] : facts.taken) readings.insert("take " + item);
  for (const auto& [item, places] : facts.tested) readings.insert("test " + item);
  for (const author::TimerSet& timer : facts.timers_set) {
    readings.insert("timer " + timer.label + " " + std::to_string(timer.count));
  }
  for (const author::TimerStop& timer : facts.timers_stopped)
    readings.insert("stop " + timer.label);
  for (const std::string& picture : facts.used_pictures) readings.insert("picture " + picture);
  return readings;
}

struct Case {
  std::vector<std::string_view> description;  // the hall's, shown as the game starts
  std::vector<std::string_view> block;        // the block @DO, run by the command "do"
  std::string_view keys;                      // typed after the loading message, before "do"
  std::vector<std::string> played;            // what play shows it read
  std::vector<std::string> not_played;        // what play shows it did not
  std::vector<std::string> checked;           // what check reads
};

TEST(Grammar, PlayAndCheckReadTheSameArgumentsFromTheSameColumns) {
  const std::vector<Case> cases = {
      {{}, {"GOTO cellar"}, "", {"room cellar"}, {}, {"way cellar"}},
      {{}, {"ITEM lamp", "Taken.", "Had."}, "", {"held lamp", "said Taken."}, {}, {"give lamp"}},
      {{}, {"SITEM rope"}, "", {"held rope"}, {}, {"give rope"}},
      {{"%G coin", "%G gem"}, {"RMITEM coin"}, "", {"held gem"}, {"held coin"}, {"take coin"}},
      // The condition and the item both read where they stand: a held coin runs the next line.
      {{"%G coin"}, {"CHKITEM 1 coin", "SAY ran"}, "", {"said ran"}, {}, {"test coin"}},
      {{}, {"CHKITEM 1 coin", "SAY ran"}, "", {}, {"said ran"}, {"test coin"}},
      // Set at step 1, five steps ahead.
      {{}, {"TIMER 05 bomb"}, "", {"timer bomb 06"}, {}, {"timer bomb 5"}},
      {{"%T 09 fuse", "%T 09 wick"},
       {"DISTIMER fuse"},
       "",
       {"timer wick 09"},
       {"timer fuse 09"},
       {"stop fuse", "timer fuse 9", "timer wick 9"}},
      {{}, {"LOADDRAW map"}, "", {"picture map"}, {}, {"picture map"}},
      {{}, {"SAY hello there"}, "", {"said hello there"}, {}, {}},
      {{}, {"SCORE 12"}, "", {"score 12"}, {}, {}},
      {{"%G coin"}, {}, "", {"held coin"}, {}, {"give coin"}},
      {{"%G coin", "%G gem", "%R coin"}, {}, "", {"held gem"}, {"held coin"}, {"take coin"}},
      {{"%G coin", "%I coin", "dropped"}, {}, "", {}, {"said dropped"}, {"give coin", "test coin"}},
      {{"%G key", "%N key", "shown"}, {}, "", {"said shown"}, {}, {"give key", "test key"}},
      // Set as the room is entered, at step 0.
      {{"%T 05 bomb"}, {}, "", {"timer bomb 05"}, {}, {"timer bomb 5"}},
      {{"%P cellar"}, {}, "k", {"room cellar"}, {}, {"way cellar"}},
      {{"%D map"}, {}, "", {"picture map"}, {}, {"picture map"}},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    for (std::string_view line : c.description) name << line << " / ";
    for (std::string_view line : c.block) name << line << " / ";
    SCOPED_TRACE(name.str());

    PlaySession session;
    std::string block = "[ACTION]\r\n@DO\r\n";
    for (std::string_view line : c.block) block += std::string(line) + "\r\n";
    block += "END\r\n";
    std::string description = crlf({"[KOVARN ROOM]", "Hall", "&DESC"});
    for (std::string_view line : c.description) description += std::string(line) + "\r\n";
    description += "%H\r\n" + block;
    session.game_files(header(), {{"hall", description}, {"cellar", room("Cellar", {})}});
    session.write("g/gfx/map.gfx", "");

    const author::GameModel model = author::read_game(session.dir() / "g");
    const std::set<std::string> checked = check_readings(author::gather_facts(model));
    for (const std::string& reading : c.checked) EXPECT_EQ(checked.count(reading), 1u) << reading;

    Onlooker onlooker;
    session.game.observer = &onlooker;
    // Before QUIT (which deletes inv and tim) is carried out.
    session.host.on_enter(2, [&] {
      for (const std::string& item : script_lines(session.read("inv"))) {
        onlooker.readings.insert("held " + item);
      }
      for (const std::string& line : script_lines(session.read("tim"))) {
        onlooker.readings.insert("timer " + line.substr(3) + " " + line.substr(0, 2));
      }
      std::istringstream shown(session.transcript());
      for (std::string line; std::getline(shown, line);) onlooker.readings.insert("said " + line);
      onlooker.readings.insert("score " + std::to_string(session.game.state.score));
    });
    session.play("x" + std::string(c.keys) + "do\rquit\r");
    for (const std::string& reading : c.played) {
      EXPECT_EQ(onlooker.readings.count(reading), 1u) << reading;
    }
    for (const std::string& reading : c.not_played) {
      EXPECT_EQ(onlooker.readings.count(reading), 0u) << reading;
    }
  }
}

}  // namespace
}  // namespace kovarn::testing
