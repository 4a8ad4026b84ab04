// Edit distance with its alignment, and the marked lines.
#include "author/replay/difference.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kovarn::author {

namespace {

// The alignment of expected against actual by edit distance. With free_ends, the characters of
// actual before and after the part that expected is aligned with cost nothing (expected is
// looked for inside actual); begin and end give that part.
struct Alignment {
  Difference difference;
  std::size_t begin = 0, end = 0;
};

// Texts too long to align within this many cells are marked as different throughout.
constexpr std::size_t alignment_cells = std::size_t{1} << 22;

Alignment align(std::string_view expected, std::string_view actual, bool free_ends) {
  const std::size_t m = expected.size(), n = actual.size();
  if ((m + 1) > alignment_cells / (n + 1)) {
    // Every character marked; the mark past the last only where the other text goes on.
    Alignment whole;
    whole.end = n;
    std::vector<bool> expected_marks(m + 1, true), actual_marks(n + 1, true);
    expected_marks[m] = n > m;
    actual_marks[n] = m > n;
    whole.difference = {std::string(expected), std::string(actual), std::move(expected_marks),
                        std::move(actual_marks), std::max(m, n)};
    return whole;
  }
  std::vector<std::size_t> cost((m + 1) * (n + 1));
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return cost[i * (n + 1) + j]; };
  for (std::size_t j = 0; j <= n; ++j) at(0, j) = free_ends ? 0 : j;
  for (std::size_t i = 1; i <= m; ++i) {
    at(i, 0) = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const std::size_t change = at(i - 1, j - 1) + (expected[i - 1] == actual[j - 1] ? 0 : 1);
      at(i, j) = std::min({change, at(i - 1, j) + 1, at(i, j - 1) + 1});
    }
  }
  std::size_t end = n;
  if (free_ends) {
    end = 0;
    for (std::size_t j = 0; j <= n; ++j) {
      if (at(m, j) <= at(m, end)) end = j;  // of equal ones the longest part
    }
  }
  Alignment result;
  result.end = end;
  Difference& difference = result.difference;
  difference.distance = at(m, end);
  // One mark a character, and one past the last: a character of the other text missing here
  // marks the character after the gap.
  std::vector<bool> expected_marks(m + 1, false), actual_marks(n + 1, false);
  std::size_t i = m, j = end;
  while (i > 0 || (!free_ends && j > 0)) {
    if (i > 0 && j > 0 &&
        at(i, j) == at(i - 1, j - 1) + (expected[i - 1] == actual[j - 1] ? 0 : 1)) {
      if (expected[i - 1] != actual[j - 1]) expected_marks[i - 1] = actual_marks[j - 1] = true;
      --i;
      --j;
    } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
      expected_marks[--i] = true;
      actual_marks[j] = true;
    } else {
      actual_marks[--j] = true;
      expected_marks[i] = true;
    }
  }
  result.begin = j;
  difference.expected = std::string(expected);
  difference.expected_marks = std::move(expected_marks);
  difference.actual = std::string(actual.substr(result.begin, result.end - result.begin));
  difference.actual_marks.assign(actual_marks.begin() + static_cast<long>(result.begin),
                                 actual_marks.begin() + static_cast<long>(result.end) + 1);
  return result;
}

std::string marks_under(const std::vector<bool>& marks, std::size_t indent) {
  std::string line(indent, ' ');
  for (bool mark : marks) line += mark ? '^' : ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool is_word_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '\'' || c == '`';
}

// The part widened to whole words, and to the end of its sentence when expected ends as the line
// does (with the same full stop, question or exclamation mark): an answer reworded is taken
// whole, not cut where it happens to be nearest.
std::pair<std::size_t, std::size_t> whole_words(std::string_view expected, std::string_view line,
                                                std::size_t begin, std::size_t end) {
  while (begin > 0 && begin < line.size() && is_word_character(line[begin - 1]) &&
         is_word_character(line[begin])) {
    --begin;
  }
  while (end > 0 && end < line.size() && is_word_character(line[end - 1]) &&
         is_word_character(line[end])) {
    ++end;
  }
  std::size_t last = line.size();
  while (last > end && line[last - 1] == ' ') --last;
  if (!expected.empty() && last > end &&
      std::string_view(".!?").find(expected.back()) != std::string_view::npos &&
      line[last - 1] == expected.back()) {
    end = last;
  }
  while (end > begin && line[end - 1] == ' ' && (expected.empty() || expected.back() != ' ')) --end;
  return {begin, end};
}

}  // namespace

// The common beginning and end are passed over first, so the marks fall together on what lies
// between them where several alignments cost the same.
Difference compare_texts(std::string_view expected, std::string_view actual) {
  std::size_t prefix = 0;
  while (prefix < expected.size() && prefix < actual.size() && expected[prefix] == actual[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < expected.size() - prefix && suffix < actual.size() - prefix &&
         expected[expected.size() - 1 - suffix] == actual[actual.size() - 1 - suffix]) {
    ++suffix;
  }
  const Difference middle = align(expected.substr(prefix, expected.size() - prefix - suffix),
                                  actual.substr(prefix, actual.size() - prefix - suffix), false)
                                .difference;
  Difference difference;
  difference.expected = std::string(expected);
  difference.actual = std::string(actual);
  difference.distance = middle.distance;
  auto place = [&](const std::vector<bool>& marks, std::size_t size) {
    std::vector<bool> all(size + 1, false);
    for (std::size_t i = 0; i < marks.size(); ++i) all[prefix + i] = marks[i];
    return all;
  };
  difference.expected_marks = place(middle.expected_marks, expected.size());
  difference.actual_marks = place(middle.actual_marks, actual.size());
  return difference;
}

std::optional<NearestPart> nearest_part(std::string_view expected, std::string_view text) {
  std::optional<NearestPart> best;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    const std::string_view line = text.substr(start, stop - start);
    if (!line.empty()) {
      const Alignment aligned = align(expected, line, true);
      if (!best || aligned.difference.distance < best->difference.distance) {
        const auto [begin, end] = whole_words(expected, line, aligned.begin, aligned.end);
        best = NearestPart{compare_texts(expected, line.substr(begin, end - begin)), start + begin,
                           std::string(line), begin};
        best->difference.distance = aligned.difference.distance;
      }
    }
    start = stop + 1;
  }
  if (best && best->difference.distance * 2 >= expected.size()) best.reset();
  return best;
}

std::string side_by_side(const Difference& difference, std::string_view expected_label,
                         std::string_view actual_label) {
  const std::size_t width = std::max(expected_label.size(), actual_label.size()) + 2;
  auto labelled = [&](std::string_view label, const std::string& text,
                      const std::vector<bool>& marks) {
    std::string lines = "\n    " + std::string(label) + ":";
    lines.append(width - label.size() - 1, ' ');
    lines += text;
    if (std::find(marks.begin(), marks.end(), true) != marks.end()) {
      lines += "\n" + marks_under(marks, 4 + width);
    }
    return lines;
  };
  return labelled(expected_label, difference.expected, difference.expected_marks) +
         labelled(actual_label, difference.actual, difference.actual_marks);
}

std::string marked_line(std::string_view label, std::string_view line, std::size_t from,
                        std::size_t to) {
  std::string shown = "\n    " + std::string(label) + ": " + std::string(line) + "\n";
  shown.append(4 + label.size() + 2 + from, ' ');
  shown.append(std::max<std::size_t>(1, to - from), '^');
  return shown;
}

}  // namespace kovarn::author
