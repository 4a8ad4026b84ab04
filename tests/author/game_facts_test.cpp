// The facts gathered from a game: every line a block or a description runs, read as the runner
// reads it even where it is not written as meant, with its guard and whether a search finds its
// block; the labels; the ways; and check's view of the lines written as meant.
#include "author/model/game_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace kovarn::author {
namespace {

using kovarn::testing::TempDir;
using kovarn::testing::write_file;

struct Expected {
  std::string file;  // "act.vor" or the room's name
  std::size_t index;
  std::string argument;
  bool guarded;
  bool well_formed;
  bool found;
  bool second_message = false;
};

std::string file_of(const LineFact& line) {
  return line.room != nullptr ? line.room->name : "act.vor";
}

std::string file_of(const LabelFact& label) {
  return label.room != nullptr ? label.room->name : "act.vor";
}

TEST(GameFacts, EveryLineThatRunsAsTheRunnerReadsIt) {
  TempDir dir;
  write_file(dir / "g/int.vor", "[KOVARN]\r\nG\r\nhall\r\n\r\n10\r\n");
  write_file(dir / "g/act.vor",
             "@TAKE\r\n"      // 0
             "SITEMkey\r\n"   // 1: the runner gives "ey"
             "END\r\n"        // 2
             "@TAKE\r\n"      // 3: a second block with the label: never found
             "SITEM key\r\n"  // 4
             "END\r\n");      // 5
  write_file(dir / "g/rooms/hall.rm",
             "[KOVARN ROOM]\r\n"   // 0
             "Hall\r\n"            // 1
             "&DESC\r\n"           // 2
             "%I lamp\r\n"         // 3
             "%P cellar\r\n"       // 4: dropped when the lamp is held
             "%T 05 bomb\r\n"      // 5
             "%H\r\n"              // 6
             "[ACTION]\r\n"        // 7
             "@GO\r\n"             // 8
             "CHKITEM 1 lamp\r\n"  // 9
             "GOTO cellar\r\n"     // 10: runs only with the lamp
             "ITEM rope\r\n"       // 11
             "Taken.\r\n"          // 12
             "DISTIMER bomb\r\n"   // 13: the second message, run when the rope is given
             "TIMER 5 fuse\r\n"    // 14: the count "5 ", the label "use"
             "END\r\n");           // 15
  const GameModel game = read_game(dir / "g");
  const GameFacts facts = gather_facts(game);

  const std::vector<Expected> expected = {
      {"act.vor", 1, "ey", false, false, true},      {"act.vor", 4, "key", false, true, false},
      {"hall", 3, "lamp", false, true, true},        {"hall", 4, "cellar", true, true, true},
      {"hall", 5, "bomb", false, true, true},        {"hall", 9, "lamp", false, true, true},
      {"hall", 10, "cellar", true, true, true},      {"hall", 11, "rope", false, true, true},
      {"hall", 13, "bomb", false, true, true, true}, {"hall", 14, "use", false, false, true},
  };
  ASSERT_EQ(facts.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const LineFact& line = facts.lines[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.file + " line " + std::to_string(e.index + 1));
    EXPECT_EQ(file_of(line), e.file);
    EXPECT_EQ(line.place.index, e.index);
    EXPECT_EQ(line.argument, e.argument);
    EXPECT_EQ(line.guarded, e.guarded);
    EXPECT_EQ(line.well_formed, e.well_formed);
    EXPECT_EQ(line.found(), e.found);
    EXPECT_EQ(line.second_message, e.second_message);
  }
  EXPECT_EQ(facts.lines[3].directive, Directive::go_on);
  EXPECT_EQ(facts.lines[4].count, "05");
  EXPECT_EQ(facts.lines[5].statement, Statement::check_item);
  EXPECT_EQ(facts.lines[5].count, "1");
  EXPECT_EQ(facts.lines[9].count, "5 ");

  std::vector<std::string> labels;
  for (const LabelFact& label : facts.labels) labels.push_back(file_of(label) + " " + label.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"act.vor @TAKE", "act.vor @TAKE", "hall @GO"}));

  ASSERT_EQ(facts.ways.size(), 2u);
  EXPECT_TRUE(facts.ways[0].on_entry());
  EXPECT_EQ(facts.ways[0].taken_by, "%P");
  EXPECT_FALSE(facts.ways[1].on_entry());
  EXPECT_EQ(facts.ways[1].taken_by, "@GO");
  EXPECT_EQ(facts.ways[1].to, "cellar");
  EXPECT_TRUE(facts.ways[1].line->guarded);

  // Check reads the lines written as meant, and not ITEM's second message.
  EXPECT_EQ(facts.given.count("ey"), 0u);
  EXPECT_EQ(facts.given.at("key").size(), 1u);
  EXPECT_EQ(facts.timers_stopped.size(), 0u);
  ASSERT_EQ(facts.timers_set.size(), 1u);
  EXPECT_EQ(facts.timers_set[0].label, "bomb");
  EXPECT_EQ(facts.timers_set[0].also_rooms, std::vector<std::string>{"cellar"});
}

}  // namespace
}  // namespace kovarn::author
