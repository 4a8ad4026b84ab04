// The helpers the checks share.
#include "author/model/check_rules.h"

#include <algorithm>
#include <vector>

#include "console/screen.h"
#include "interpreter/script_format.h"
#include "text/text.h"

namespace kovarn::author {

// Gives the checks their common tools: building findings, wording messages, and judging text such
// as numbers, near misses and indented lines. Most are pure functions of their arguments;
// check_text_width alone adds to a list it is handed, building its finding through finding_at.
// Positions passed in are indexes into file.lines, while findings carry the number stored with the
// line.
Finding finding_at(const SourceFile& file, std::size_t index, Severity severity,
                   std::string message) {
  // An index past the end falls back to the last line's number, and an empty file gives 0.
  const int line = index < file.lines.size() ? file.lines[index].number
                   : file.lines.empty()      ? 0
                                             : file.lines.back().number;
  return Finding{file.shown, line, severity, std::move(message)};
}

Finding file_finding(std::string file, Severity severity, std::string message) {
  return Finding{std::move(file), 0, severity, std::move(message)};
}

std::string in_quotes(std::string_view text) {
  return "\"" + invisibles_named(text) + "\"";
}

// Whatever is not a tab counts as a blank, so pass only blanks and tabs. A tab and two spaces give
// "a tab and 2 blanks".
std::string blanks_named(std::string_view blanks) {
  const auto tabs = std::count(blanks.begin(), blanks.end(), '\t');
  const auto spaces = static_cast<std::ptrdiff_t>(blanks.size()) - tabs;
  auto counted = [](std::ptrdiff_t n, const char* one, const char* many) {
    return n == 1 ? std::string(one) : std::to_string(n) + " " + many;
  };
  if (tabs == 0) return counted(spaces, "a blank", "blanks");
  if (spaces == 0) return counted(tabs, "a tab", "tabs");
  return counted(tabs, "a tab", "tabs") + " and " + counted(spaces, "a blank", "blanks");
}

void check_text_width(const SourceFile& file, std::size_t index, std::string_view text,
                      std::size_t first_column, FindingList& findings) {
  constexpr std::size_t columns = Screen::columns;
  if (text.size() <= columns) return;
  std::string where = "after its " + std::to_string(columns) + "th character";
  // A word is cut only if the characters on both sides of the edge are not spaces; the length test
  // above makes text[columns] readable.
  if (text[columns - 1] != ' ' && text[columns] != ' ') {
    std::size_t start = text.rfind(' ', columns - 1);
    // The word begins after the last space before the edge, or at 0 when there is none. Its end is
    // likewise capped at the text's size if no space follows.
    start = start == std::string_view::npos ? 0 : start + 1;
    const std::size_t end = std::min(text.find(' ', columns), text.size());
    where += ", in the middle of the word " + in_quotes(text.substr(start, end - start));
  }
  Finding finding = finding_at(file, index, Severity::warning,
                               "this text is " + std::to_string(text.size()) +
                                   " characters wide and the text "
                                   "window is " +
                                   std::to_string(columns) + " columns wide: kovarn wraps it " +
                                   where + " (break it into lines of at most " +
                                   std::to_string(columns) + " characters)");
  // first_column is where text starts in its line, so the sum points at the first character beyond
  // the window.
  finding.column = static_cast<int>(first_column + columns);
  findings.add(std::move(finding));
}

// Rounds up: exactly columns characters take one row, one more takes two. Empty text still takes a
// row.
int window_rows(std::string_view text) {
  constexpr std::size_t columns = Screen::columns;
  return text.empty() ? 1 : static_cast<int>((text.size() + columns - 1) / columns);
}

std::string hash_item_message(const std::string& item) {
  return "the item " + in_quotes(item) +
         " begins with #: the inventory is read like a game file, which passes over lines "
         "that begin with #, so the item is never found held (give it a name without #)";
}

// True when only case or surrounding blanks differ, as with "goto" against "GOTO". fixed must be
// in upper case, or nothing can match.
bool near_miss(std::string_view text, std::string_view fixed) {
  return text != fixed && upper_case(trimmed(text)) == fixed;
}

// Returns where an indented statement, end line or label begins: "  @open" gives 2. 0 means there
// is nothing to report, which cannot be mistaken for a position since the first character is a
// blank.
std::size_t indented_start(std::string_view line) {
  if (line.empty() || !is_blank(line.front())) return 0;
  const std::string kept = trimmed(line);
  if (kept.empty()) return 0;
  const bool label = kept.front() == '@' || kept.front() == '&';
  if (statement_form(kept) == nullptr && kept != end_line && !label) return 0;
  return line.find_first_not_of(" \t");
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// With fraction, "-.5" and "5." pass, but "." and a lone sign fail; "1.2.3" fails because the part
// after the first point holds another.
bool plain_number(std::string_view text, bool fraction) {
  std::string t = trimmed(text);
  // v looks into t, so t must stay alive and unchanged while v is used.
  std::string_view v = t;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  const std::size_t point = v.find('.');
  if (point == std::string_view::npos) return all_digits(v);
  if (!fraction) return false;
  const std::string_view whole = v.substr(0, point), part = v.substr(point + 1);
  return (whole.empty() || all_digits(whole)) && (part.empty() || all_digits(part)) &&
         !(whole.empty() && part.empty());
}

// d[i][j] is the number of edits between the first i characters of a and the first j of b, so the
// answer is in the last cell. Time and memory grow with the product of the lengths.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours count as one edit, not two: "GTOO" is 1 away from "GOTO".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string number(double value) {
  std::string text = number_text(value);
  // Drops a single leading blank from number_text's result, so the number can stand inside a
  // message.
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace kovarn::author
