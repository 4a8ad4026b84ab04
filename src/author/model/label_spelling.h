// Finding the words one slip away from a word (a character added, dropped or changed, or two
// neighbours swapped) without comparing it with every word: two such words share the word
// itself or one of its forms with a character left out, so an index of those forms gives the
// few candidates, and the edit distance decides among them. check uses it for the labels of
// act.vor that a room's label may misspell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kovarn::author {

class SlipIndex {
 public:
  // Adds a word; its id is the number of words added before it.
  std::size_t add(std::string_view word);
  // The ids of the words added that are exactly one slip from word, in the order added.
  std::vector<std::size_t> one_slip_from(std::string_view word) const;

 private:
  std::vector<std::string> words_;
  std::unordered_map<std::string, std::vector<std::size_t>> forms_;  // form -> ids, ascending
};

}  // namespace kovarn::author
