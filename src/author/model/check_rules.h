// What the checks share: where a finding stands in a file, how a line's parts are quoted in a
// message (invisible characters by name), and the small tests of text that several checks make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "author/model/findings.h"
#include "author/model/source_file.h"

namespace kovarn::author {

// A line of a game file, by its index in the file's lines.
struct Place {
  const SourceFile* file = nullptr;
  std::size_t index = 0;
  const std::string& text() const { return file->lines[index].text; }
};

// A finding at the line of index (the file's last line past its end; line 0 in an empty file).
Finding finding_at(const SourceFile& file, std::size_t index, Severity severity,
                   std::string message);
inline Finding finding_at(const Place& place, Severity severity, std::string message) {
  return finding_at(*place.file, place.index, severity, std::move(message));
}
Finding file_finding(std::string file, Severity severity, std::string message);

// The text between double quotes, with what an editor shows as nothing or as a blank named
// instead of printed: "\"<a tab>SCORE\"".
std::string in_quotes(std::string_view text);

// A run of blanks by name: "a tab", "2 blanks", "a blank and a tab".
std::string blanks_named(std::string_view blanks);
// Why an item name that begins with "#" is never held.
std::string hash_item_message(const std::string& item);

// Text printed in the text window (80 columns) that is wider than it: a warning naming where the
// window wraps it. first_column is where the text starts on its line.
void check_text_width(const SourceFile& file, std::size_t index, std::string_view text,
                      std::size_t first_column, FindingList& findings);
// The rows of the text window a printed line takes (an empty line takes one).
int window_rows(std::string_view text);

// A line that differs from a fixed line only by blanks around it or by letter case.
bool near_miss(std::string_view text, std::string_view fixed);
bool all_digits(std::string_view text);
// Blanks, an optional sign and digits, with at most one decimal point among them when fraction.
bool plain_number(std::string_view text, bool fraction);
// Where a statement, END or label begins on a line that has blanks or tabs before it, or 0 when
// the line is no such line. The reader looks for them in column 1, so it passes the line over:
// check reports it and check --fix removes the blanks, by this one rule.
std::size_t indented_start(std::string_view line);
// Edit distance with transpositions, enough to tell a misspelled keyword.
std::size_t edit_distance(std::string_view a, std::string_view b);
// A number as a message shows it: its number text without the leading blank.
std::string number(double value);

// The file kovarn cannot read as lines (LF-only line ends): its other checks are left out.
inline bool read_as_lines(const SourceFile& file) {
  return !file.lf_only();
}

}  // namespace kovarn::author
