// Where an expected text and the text the game printed differ, for test's failure reports and
// for --bless: the least number of characters changed, inserted or left out (the edit distance)
// that turns one into the other, and which characters those are, shown as two lines with marks
// under the differing parts, the way diff tools and test frameworks show them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn::author {

struct Difference {
  std::string expected;
  std::string actual;
  // One per character and one past the last: the character differs, or a character of the
  // other text is missing before it.
  std::vector<bool> expected_marks;
  std::vector<bool> actual_marks;
  std::size_t distance = 0;  // characters changed, inserted or left out
};

// How expected differs from the whole of actual.
Difference compare_texts(std::string_view expected, std::string_view actual);

// The part of one line of text that expected is nearest to, and where it stands in text; none
// when text is empty or every part of it differs in half of expected's characters or more.
struct NearestPart {
  Difference difference;    // against the part
  std::size_t at = 0;       // where the part begins in text
  std::string line;         // the whole line it stands in
  std::size_t line_at = 0;  // where the part begins in that line
};
std::optional<NearestPart> nearest_part(std::string_view expected, std::string_view text);

// "    expected: TEXT" and "    actual:   TEXT" (with the labels given), each followed by a line
// of "^" under its differing characters when it has any.
std::string side_by_side(const Difference& difference, std::string_view expected_label = "expected",
                         std::string_view actual_label = "actual");

// "    LABEL: LINE" and a line of "^" under the characters from..to of the line.
std::string marked_line(std::string_view label, std::string_view line, std::size_t from,
                        std::size_t to);

}  // namespace kovarn::author
