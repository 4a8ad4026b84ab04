// The keys of line entry, one table of key sequences and the line they leave.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/host.h"

namespace kovarn {
namespace {

// Exercises line entry by feeding key sequences to a LineEditor and checking the line left behind.
// The constants name keys that extended_key builds; type() plays a list of keys into a fresh
// editor, one apply() call per key, and returns the final text, caret position and number of beeps
// as an Outcome. Most cases sit in one table, while tabs, the 255-character limit and the results
// of Enter and Ctrl-C have tests of their own.
const std::string left = extended_key(scan::left), right = extended_key(scan::right),
                  home = extended_key(scan::home), end = extended_key(scan::end),
                  ins = extended_key(scan::insert), del = extended_key(scan::del),
                  ctrl_left = extended_key(scan::ctrl_left),
                  ctrl_right = extended_key(scan::ctrl_right),
                  ctrl_end = extended_key(scan::ctrl_end), up = extended_key(scan::up),
                  down = extended_key(scan::down);

struct Outcome {
  std::string text;
  std::size_t position;
  int beeps;
};

// A string starting with a zero byte is sent whole, as a single extended key; other strings are
// split, so "look" becomes four calls to apply(). An empty string sends nothing.
Outcome type(const std::vector<std::string>& keys, int start_column = 1) {
  LineEditor editor(start_column);
  int beeps = 0;
  for (const auto& key : keys) {
    for (std::size_t i = 0; i < key.size(); ++i) {
      // A key is either one extended key or a run of ordinary characters.
      std::string one = key[0] == '\0' ? key : std::string(1, key[i]);
      if (editor.apply(one) == LineEditor::Result::beep) ++beeps;
      if (key[0] == '\0') break;
    }
  }
  return {editor.text(), editor.position(), beeps};
}

TEST(LineEditor, KeysEditTheLine) {
  // The keys run from left to right on an empty line. For example, "abc", home, ins, "x" gives
  // "xabc" with the caret at 1; right moves it to 2 and ends inserting, so "y" replaces the b:
  // "xayc", caret 3.
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    std::size_t position;
  } cases[] = {
      {"typing", {"look"}, "look", 4},
      {"typing overwrites", {"look", left, left, "xy"}, "loxy", 4},
      {"overwrite past the end appends", {"ab", left, "xyz"}, "axyz", 4},
      {"ins inserts", {"look", home, ins, "a "}, "a look", 2},
      {"a cursor key ends inserting", {"abc", home, ins, "x", right, "y"}, "xayc", 3},
      {"backspace ends inserting", {"abcd", home, right, right, ins, "\b", "x"}, "axd", 2},
      {"backspace deletes left", {"abc", left, "\b"}, "ac", 1},
      {"backspace at the start does nothing", {"abc", home, "\b"}, "abc", 0},
      {"rubout is backspace", {"abc\x7f"}, "ab", 2},
      {"del deletes under the cursor", {"abc", home, del}, "bc", 0},
      {"del at the end does nothing", {"abc", del}, "abc", 3},
      {"home and end", {"abc", home, "x", end, "y"}, "xbcy", 4},
      {"ctrl-left by words", {"open the door", ctrl_left, ctrl_left}, "open the door", 5},
      {"ctrl-right by words", {"open the door", home, ctrl_right}, "open the door", 5},
      {"ctrl-right to the end", {"open door", home, ctrl_right, ctrl_right}, "open door", 9},
      {"ctrl-end erases to the end", {"open door", home, ctrl_right, ctrl_end}, "open ", 5},
      {"esc erases the line", {"open door\x1b", "x"}, "x", 1},
      {"tab to the next multiple of 8", {"ab\t"}, "ab      ", 8},
      {"tab at a stop goes a full stop", {"abcdefgh\t"}, "abcdefgh        ", 16},
      {"up and down beep and change nothing", {"ab", up, down}, "ab", 2},
      {"ins then a beeping key keeps inserting", {"ab", home, ins, up, "x"}, "xab", 1},
  };
  for (const auto& c : cases) {
    Outcome got = type(c.keys);
    EXPECT_EQ(got.text, c.text) << c.name;
    EXPECT_EQ(got.position, c.position) << c.name;
  }
}

TEST(LineEditor, TabCountsScreenColumnsFromThePrompt) {
  // A line starting in column 3 (after "> "): the next stop is column 9, six blanks away.
  Outcome got = type({"\t"}, 3);
  EXPECT_EQ(got.text, std::string(6, ' '));
}

TEST(LineEditor, Beeps) {
  EXPECT_EQ(type({"ab", up, down}).beeps, 2);
  EXPECT_EQ(type({"a\x01\x02"}).beeps, 2);       // other control keys
  EXPECT_EQ(type({extended_key(59)}).beeps, 1);  // F1
  // The line holds at most 255 characters, so y and z are each refused with their own beep and the
  // text stays as it was.
  Outcome full = type({std::string(255, 'x'), "yz"});
  EXPECT_EQ(full.text, std::string(255, 'x'));
  EXPECT_EQ(full.beeps, 2);
  // Overwriting inside a full line is still allowed; inserting is not.
  Outcome overwrite = type({std::string(255, 'x'), home, "y"});
  EXPECT_EQ(overwrite.text, "y" + std::string(254, 'x'));
  EXPECT_EQ(type({std::string(255, 'x'), home, ins, "y"}).beeps, 1);
  // Position 250 is column 251, so the next stop needs six blanks and would make 256 characters.
  // The refused tab beeps once, not once per blank.
  EXPECT_EQ(type({std::string(250, 'x'), "\t"}).beeps, 1);
}

TEST(LineEditor, EnterAcceptsAndCtrlCBreaks) {
  LineEditor editor;
  editor.apply("a");
  // With the caret back at 0, Enter must still accept the whole line, not just the part before the
  // caret.
  editor.apply(left);
  EXPECT_EQ(editor.apply("\r"), LineEditor::Result::accepted);
  EXPECT_EQ(editor.text(), "a");
  EXPECT_EQ(editor.apply("\x03"), LineEditor::Result::broken);
}

}  // namespace
}  // namespace kovarn
