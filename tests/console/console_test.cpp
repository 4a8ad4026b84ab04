// Line entry at a prompt through the console, with a scripted host.
#include "console/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "console/program_end.h"
#include "hosts/scripted/scripted_host.h"

namespace kovarn {
namespace {

// A row's text without its trailing blanks.
std::string row_text(const Screen& screen, int row) {
  std::string text = screen.row_text(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Console, PromptLineShowsPromptAndLineAndMovesToTheNextRow) {
  ScriptedHost host;
  Console console(host);
  console.set_text_window(17, 30);
  host.type("look\r");
  EXPECT_EQ(console.prompt_line("> "), "look");
  EXPECT_EQ(row_text(console.screen(), 17), "> look");
  EXPECT_EQ(console.cursor_row(), 18);
  EXPECT_EQ(console.screen().cursor_column(), 1);
  EXPECT_EQ(host.transcript_text(), "> look\n");
  EXPECT_FALSE(console.screen().caret().visible);
}

TEST(Console, TheScreenShowsTheEditedLineNotTheKeys) {
  ScriptedHost host;
  Console console(host);
  host.type("open the dorr\b\br\r");
  EXPECT_EQ(console.prompt_line("> "), "open the dor");
  EXPECT_EQ(row_text(console.screen(), 1), "> open the dor");
  EXPECT_EQ(host.transcript_text(), "> open the dor\n");
}

TEST(Console, ALongLineWrapsAndScrollsTheWindow) {
  ScriptedHost host;
  Console console(host);
  console.set_text_window(17, 30);
  console.locate(30, 1);
  host.type(std::string(100, 'x') + "\r");
  EXPECT_EQ(console.prompt_line("> ").size(), 100u);
  // The line took rows 29 and 30; Enter moved below it, scrolling once more.
  EXPECT_EQ(row_text(console.screen(), 28), "> " + std::string(78, 'x'));
  EXPECT_EQ(row_text(console.screen(), 29), std::string(22, 'x'));
  EXPECT_EQ(row_text(console.screen(), 30), "");
  EXPECT_EQ(console.cursor_row(), 30);
}

// Where Enter leaves the cursor when the prompt or the line ends exactly at column 80: the
// deferred wrap makes that one row down, not two.
TEST(Console, ALineOrPromptEndingInColumn80GoesDownOneRow) {
  struct Case {
    const char* what;
    std::string prompt;
    std::string typed;
    int row;  // the cursor's row afterwards, from row 17
  };
  const Case cases[] = {
      {"a line ending in column 80", "> ", std::string(78, 'x'), 18},
      {"a line ending in column 160", "> ", std::string(158, 'x'), 19},
      {"an empty line after a prompt ending in column 80", std::string(80, '?'), "", 18},
      {"a line after a prompt ending in column 80", std::string(80, '?'), "ab", 19},
      {"an empty line after a short prompt", "> ", "", 18},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    Console console(host);
    console.set_text_window(17, 30);
    host.type(c.typed + "\r");
    EXPECT_EQ(console.prompt_line(c.prompt), c.typed) << c.what;
    EXPECT_EQ(console.cursor_row(), c.row) << c.what;
    EXPECT_EQ(console.screen().cursor_column(), 1) << c.what;
  }
}

// Deleting characters frees their cells: blank, in colour 0, as never written.
TEST(Console, CellsAShorterLineFreesAreBlankInColour0) {
  ScriptedHost host;
  Console console(host);
  host.type("abcd\b\b\r");
  EXPECT_EQ(console.prompt_line("> "), "ab");
  EXPECT_EQ(console.screen().cell(1, 4), (Cell{'b', 15}));
  EXPECT_EQ(console.screen().cell(1, 5), (Cell{' ', 0}));
  EXPECT_EQ(console.screen().cell(1, 6), (Cell{' ', 0}));
}

TEST(Console, RefusedAnswersSayRedoFromStartAndAskAgain) {
  ScriptedHost host;
  Console console(host);
  host.type("a,b\r\"a,b\"\r");
  EXPECT_EQ(console.prompt_text("? "), "a,b");
  EXPECT_EQ(host.transcript_text(), "? a,b\n\nRedo from start\n? \"a,b\"\n");
  host.type("x\r 12 \r");
  EXPECT_EQ(console.prompt_number("n "), 12);
}

TEST(Console, BeepsGoToTheHostAndTheTranscript) {
  ScriptedHost host;
  Console console(host);
  host.type("a");
  host.press(extended_key(scan::up));
  host.type("\r");
  EXPECT_EQ(console.prompt_line(""), "a");
  EXPECT_EQ(host.beeps(), 1);
  EXPECT_EQ(host.transcript_text(), "\aa\n");
}

TEST(Console, CtrlCPrintsBreakAndEndsTheProgram) {
  ScriptedHost host;
  Console console(host);
  host.type("abc\x03");
  try {
    console.prompt_line("> ");
    FAIL() << "no break";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, ExitStatus::break_key);
  }
  EXPECT_EQ(host.transcript_text(), "> *Break*\n");
  EXPECT_EQ(row_text(console.screen(), 1), "> abc*Break*");

  // With the caret inside the line, "*Break*" still follows the whole line.
  ScriptedHost inside;
  Console at_caret(inside);
  inside.type("abcd");
  inside.press(extended_key(scan::left));
  inside.press(extended_key(scan::left));
  inside.type("\x03");
  EXPECT_THROW(at_caret.prompt_line("> "), ProgramEnd);
  EXPECT_EQ(row_text(at_caret.screen(), 1), "> abcd*Break*");
}

TEST(Console, EndOfKeysEndsTheProgram) {
  ScriptedHost host;
  Console console(host);
  host.type("ab");
  try {
    console.prompt_line("> ");
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, ExitStatus::input_ended);
  }
}

TEST(Console, WaitKeyShowsTheFrameAndTakesNoKey) {
  ScriptedHost host;
  Console console(host);
  host.type("xy");
  console.wait_key();
  EXPECT_EQ(host.frames_shown(), 1);
  EXPECT_EQ(console.poll_key(), "x");
  EXPECT_EQ(console.poll_key(), "y");
  EXPECT_EQ(console.poll_key(), "");
}

// Mouse events are kept only once asked for, a move merges into a move still waiting, and the
// oldest go when too many wait.
TEST(PointerQueue, KeepsWhatTheEditorAskedForInOrder) {
  using Kind = PointerEvent::Kind;
  PointerQueue queue;
  queue.add({Kind::press, 1, 1});  // before the first ask: dropped
  EXPECT_EQ(queue.take(), std::nullopt);
  queue.add({Kind::move, 2, 2});
  queue.add({Kind::move, 3, 3});
  queue.add({Kind::press, 3, 3});
  queue.add({Kind::move, 4, 4});
  queue.add({Kind::leave, 0, 0});
  const std::vector<PointerEvent> expected = {
      {Kind::move, 3, 3}, {Kind::press, 3, 3}, {Kind::move, 4, 4}, {Kind::leave, 0, 0}};
  for (const PointerEvent& event : expected) EXPECT_EQ(queue.take(), event);
  EXPECT_EQ(queue.take(), std::nullopt);
  for (int i = 0; i < 1000; ++i) queue.add({i % 2 ? Kind::press : Kind::release, i, 0});
  int taken = 0, first = -1;
  while (const std::optional<PointerEvent> event = queue.take()) {
    if (first < 0) first = event->x;
    ++taken;
  }
  EXPECT_GT(first, 0);             // the oldest were pushed out
  EXPECT_EQ(first + taken, 1000);  // and the newest kept, without a gap
}

}  // namespace
}  // namespace kovarn
