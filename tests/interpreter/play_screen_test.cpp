// The interpreter's screen operations: the status line on row 17, blanking the text window, and
// asking the player with read_answer.
#include "interpreter/play_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/scripted/scripted_host.h"

namespace kovarn {
namespace {

// The columns of a row that hold something other than a blank, each in the given colour.
int cells_not_in_colour(const Screen& screen, int row, int colour) {
  // Blanks are skipped because their colour cannot be seen, so a result of 0 means that all
  // visible characters of the row have the colour asked for.
  int wrong = 0;
  for (int column = 1; column <= Screen::columns; ++column) {
    const Cell& cell = screen.cell(row, column);
    if (cell.character != ' ' && cell.colour != colour) ++wrong;
  }
  return wrong;
}

// A console whose text window is rows 17 to 30. The host is declared before the console because
// the console is built on it, and members are constructed in that order.
struct Session {
  ScriptedHost host;
  Console console{host};
  Session() {
    console.open_screen();
    console.set_text_window(17, 30);
  }
  const Screen& screen() const { return console.screen(); }
};

GameState scores(std::int16_t score, std::int16_t max_score) {
  GameState state;
  state.score = score;
  state.max_score = max_score;
  return state;
}

// The score part is "|", the score, "/", the maximum and a blank. A score of zero or more has a
// blank where the minus sign would stand. The part is set flush to column 79: "| 0/100 " has 8
// characters, so it starts in column 72, and column 80 stays blank.
TEST(ShowStatusLine, EndsTheScorePartInColumn79) {
  struct Case {
    std::int16_t score, max_score;
    int first_column;
    std::string part;
  };
  const Case cases[] = {
      {0, 100, 72, "| 0/100 "},
      {-5, 20, 73, "|-5/20 "},
      {1234, 5000, 68, "| 1234/5000 "},
      {-32768, 32767, 66, "|-32768/32767 "},
  };
  for (const Case& c : cases) {
    Session session;
    // Printed without a line end so that row 17 holds old text, which the status line has to blank
    // first.
    session.console.print_text("old text on the status row", false);
    show_status_line(session.console, scores(c.score, c.max_score), "Cellar");
    std::string want = " Cellar" + std::string(80 - 7, ' ');
    // Screen columns count from 1 and string positions from 0, hence the minus one.
    want.replace(static_cast<std::size_t>(c.first_column - 1), c.part.size(), c.part);
    EXPECT_EQ(session.screen().row_text(17), want) << c.part;
    EXPECT_EQ(session.screen().cell(17, c.first_column), (Cell{'|', 14}));
    EXPECT_EQ(cells_not_in_colour(session.screen(), 17, 14), 0);
  }
}

// Once the status line is shown, row 17 is outside the window, so text printed later starts on row
// 18 and cannot overwrite it.
TEST(ShowStatusLine, LeavesTheWindowBelowItInWhite) {
  Session session;
  show_status_line(session.console, scores(0, 100), "Hall");
  EXPECT_EQ(session.screen().window_top(), 18);
  EXPECT_EQ(session.screen().window_bottom(), 30);
  EXPECT_EQ(session.screen().cursor_row(), 18);
  EXPECT_EQ(session.screen().cursor_column(), 1);
  EXPECT_EQ(session.screen().colour(), 15);
  session.console.print_text("next", true);
  EXPECT_EQ(session.screen().cell(18, 1), (Cell{'n', 15}));
  EXPECT_EQ(session.screen().row_text(17).substr(0, 6), " Hall ");
}

// A title longer than row 17 is printed whole: the rest wraps into the rows below in yellow,
// and the score part overwrites the title from its column on.
TEST(ShowStatusLine, ALongTitleWrapsBelowAndTheScorePartOverwritesIt) {
  struct Case {
    std::size_t length;
    std::string row18;  // what the title left on row 18
  };
  // The title is printed after one blank, so it takes length + 1 columns. 79 fills row 17 exactly,
  // 80 puts one T on row 18, 159 fills row 18 too, and 170 runs on to row 19.
  const Case cases[] = {
      {79, std::string(80, ' ')},
      {80, "T" + std::string(79, ' ')},
      {159, std::string(80, 'T')},
      {170, std::string(80, 'T')},
  };
  for (const Case& c : cases) {
    Session session;
    show_status_line(session.console, scores(0, 100), std::string(c.length, 'T'));
    // The blank and 70 Ts fill columns 1 to 71 and the score part 72 to 79. Column 80 still shows
    // the title's T when the title reaches that far, which takes at least 79 characters.
    const std::string row17 =
        " " + std::string(70, 'T') + "| 0/100 " + (c.length >= 79 ? "T" : " ");
    EXPECT_EQ(session.screen().row_text(17), row17) << c.length;
    EXPECT_EQ(session.screen().row_text(18), c.row18) << c.length;
    if (c.length >= 80) {
      EXPECT_EQ(session.screen().cell(18, 1).colour, 14) << c.length;
    }
    // The transcript does not wrap: it holds the title as one line. It starts at 81, after the 80
    // blanks and the line end that cleared row 17.
    EXPECT_EQ(session.host.transcript_text().find(" " + std::string(c.length, 'T') + "\n"), 81u)
        << c.length;
    // The wrapped rest of the title lies inside the window, and the cursor goes back to row 18 on
    // top of it.
    EXPECT_EQ(session.screen().window_top(), 18);
    EXPECT_EQ(session.screen().cursor_row(), 18);
  }
}

// Row 17 keeps its status line although the window left behind includes it, so the blanking has to
// cover rows 18 to 30 only. The box stands for a picture above the text, which must survive as
// well.
TEST(ClearTextWindow, BlanksTheWindowOnlyAndMakesRows17To30TheWindow) {
  Session session;
  session.console.fill_box(40, 0, 602, 244, 4);
  show_status_line(session.console, scores(3, 10), "Garden");
  const std::string status = session.screen().row_text(17);
  for (int row = 18; row <= 30; ++row)
    session.console.print_text("line " + std::to_string(row), true);
  // With no line end, this text stays where the cursor is, after thirteen full lines, so the
  // bottom of the window has something to blank too.
  session.console.print_text("last", false);

  clear_text_window(session.console);
  EXPECT_EQ(session.screen().row_text(17), status);
  for (int row = 18; row <= 30; ++row) {
    EXPECT_EQ(session.screen().row_text(row), std::string(80, ' ')) << row;
  }
  EXPECT_EQ(session.screen().pixel(300, 100), 4);
  EXPECT_EQ(session.screen().window_top(), 17);
  EXPECT_EQ(session.screen().window_bottom(), 30);
  EXPECT_EQ(session.screen().cursor_row(), 17);
  EXPECT_EQ(session.screen().cursor_column(), 1);
}

// An unquoted comma makes two fields, so "a,b" is refused and the prompt comes again. In quotes it
// is one field, returned without the quotes and the blanks around them.
TEST(ReadAnswer, ShowsThePromptAsGivenAndAsksAgainUntilOneFieldIsTyped) {
  Session session;
  session.host.type("a,b\r  \"a,b\"  \r");
  EXPECT_EQ(read_answer(session.console, "Name? "), "a,b");
  EXPECT_EQ(session.host.transcript_text(), "Name? a,b\n\nRedo from start\nName?   \"a,b\"  \n");
  EXPECT_EQ(session.screen().cursor_row(), 21);
  EXPECT_EQ(session.screen().cursor_column(), 1);

  session.host.type("  Mixed Case  \r");
  // An empty prompt adds nothing of its own. Outer blanks are dropped, while inner blanks and the
  // case of the letters are kept.
  EXPECT_EQ(read_answer(session.console, ""), "Mixed Case");
}

}  // namespace
}  // namespace kovarn
