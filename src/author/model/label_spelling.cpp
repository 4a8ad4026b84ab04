// The index of words by their forms with one character left out.
#include "author/model/label_spelling.h"

#include <algorithm>

#include "author/model/check_rules.h"

namespace kovarn::author {

namespace {

// The word and each of its forms with one character left out (repeats given once).
std::vector<std::string> forms_of(std::string_view word) {
  std::vector<std::string> forms{std::string(word)};
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i > 0 && word[i] == word[i - 1]) continue;  // leaving out either of a pair is one form
    std::string form(word.substr(0, i));
    form += word.substr(i + 1);
    forms.push_back(std::move(form));
  }
  return forms;
}

}  // namespace

std::size_t SlipIndex::add(std::string_view word) {
  const std::size_t id = words_.size();
  words_.emplace_back(word);
  for (std::string& form : forms_of(word)) {
    std::vector<std::size_t>& ids = forms_[std::move(form)];
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  }
  return id;
}

std::vector<std::size_t> SlipIndex::one_slip_from(std::string_view word) const {
  std::vector<std::size_t> candidates;
  for (const std::string& form : forms_of(word)) {
    auto found = forms_.find(form);
    if (found != forms_.end()) {
      candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::erase_if(candidates, [&](std::size_t id) { return edit_distance(words_[id], word) != 1; });
  return candidates;
}

}  // namespace kovarn::author
