// The index of words one slip apart finds exactly the words the edit distance puts one slip
// away, whatever the slip (a character added, dropped, changed, two neighbours swapped, in a
// doubled letter or at either end), and no others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/model/check_rules.h"
#include "author/model/label_spelling.h"

namespace kovarn::author {
namespace {

// Every word of up to four letters of "abc", with the empty word: enough to hold every kind of
// slip next to every other, and small enough to compare each word with every other.
std::vector<std::string> every_short_word() {
  std::vector<std::string> words{""};
  for (std::size_t start = 0, length = 1; length <= 4; ++length) {
    const std::size_t end = words.size();
    for (std::size_t i = start; i < end; ++i) {
      for (char c : {'a', 'b', 'c'}) words.push_back(words[i] + c);
    }
    start = end;
  }
  return words;
}

TEST(SlipIndex, FindsExactlyTheWordsOneSlipAway) {
  const std::vector<std::string> words = every_short_word();
  SlipIndex index;
  for (const std::string& word : words) index.add(word);
  for (const std::string& query : words) {
    std::vector<std::size_t> wanted;
    for (std::size_t id = 0; id < words.size(); ++id) {
      if (edit_distance(words[id], query) == 1) wanted.push_back(id);
    }
    EXPECT_EQ(index.one_slip_from(query), wanted) << "\"" << query << "\"";
  }
}

TEST(SlipIndex, NamesEachSlipOfALabel) {
  SlipIndex index;
  for (const char* label : {"@NORTH", "@TAKE LAMP", "@OPEN DOOR", "@LOOK AT SHIP", "@NORTH"}) {
    index.add(label);
  }
  struct Case {
    const char* query;
    std::vector<std::size_t> found;
  };
  const Case cases[] = {
      {"@NROTH", {0, 4}},       // two neighbours swapped; a label added twice is found twice
      {"@NORT", {0, 4}},        // a letter dropped at the end
      {"@NORTHH", {0, 4}},      // a letter doubled
      {"@TAKE LAMPS", {1}},     // a letter added
      {"@OPEN DOOT", {2}},      // a letter changed
      {"@NORTH", {}},           // the label itself is no slip
      {"@ONRTH", {0, 4}},       // swapped right after the "@"
      {"@TKAE LMAP", {}},       // two slips
      {"@LOOK AT SHIPS", {3}},  // a long label
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(index.one_slip_from(c.query), c.found) << c.query;
}

}  // namespace
}  // namespace kovarn::author
