// The helpers the checks share.
#include "author/check_rules.h"

#include <algorithm>
#include <vector>

#include "text/text.h"

namespace kovarn::author {

// Builds findings and judges short pieces of text for the checks, with no state kept between
// calls. finding_at takes its line number from the file's line table: an index past the end gives
// the last line's number, and a file without lines gives 0. in_quotes relies on invisible_name to
// make unseen bytes readable in messages, and plain_number relies on all_digits for both sides of
// a decimal point.
Finding finding_at(const SourceFile& file, std::size_t index, Severity severity,
                   std::string message) {
  const int line = index < file.lines.size() ? file.lines[index].number
                   : file.lines.empty()      ? 0
                                             : file.lines.back().number;
  return Finding{file.shown, line, severity, std::move(message)};
}

Finding file_finding(std::string file, Severity severity, std::string message) {
  return Finding{std::move(file), 0, severity, std::move(message)};
}

// An empty result means a visible character or a blank, with a length of 1. The caller keeps at
// below the text's size, since text[at] is read unchecked; length may be null.
std::string invisible_name(std::string_view text, std::size_t at, std::size_t* length) {
  std::size_t size = 1;
  std::string name;
  const auto byte = static_cast<unsigned char>(text[at]);
  if (text.substr(at, 3) == "\xEF\xBB\xBF") {
    size = 3;
    name = "a byte-order mark";
  } else if (text.substr(at, 2) == "\xC2\xA0") {
    size = 2;
    name = "a no-break space";
  } else if (byte == '\t') {
    name = "a tab";
  } else if (byte == '\n') {
    name = "a line feed";
  } else if (byte == '\r') {
    name = "a carriage return";
  } else if (byte < 32 || byte == 127) {
    name = "the control character " + std::to_string(byte);
  }
  if (length != nullptr) *length = size;
  return name;
}

std::string in_quotes(std::string_view text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const std::string name = invisible_name(text, i, &length);
    if (name.empty()) {
      quoted += text[i];
    } else {
      quoted += "<" + name + ">";
    }
    // Steps over the whole sequence, so the three bytes of a byte-order mark give one name.
    i += length;
  }
  return quoted + "\"";
}

// An exact match is no near miss: "goto " against "GOTO" is true, "GOTO" is not. fixed has to be
// trimmed upper case already, or nothing matches it.
bool near_miss(std::string_view text, std::string_view fixed) {
  return text != fixed && upper_case(trimmed(text)) == fixed;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool plain_number(std::string_view text, bool fraction) {
  std::string t = trimmed(text);
  std::string_view v = t;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  const std::size_t point = v.find('.');
  if (point == std::string_view::npos) return all_digits(v);
  if (!fraction) return false;
  const std::string_view whole = v.substr(0, point), part = v.substr(point + 1);
  // One side of the point may be empty but not both: "-.5" and "5." pass, "." fails.
  return (whole.empty() || all_digits(whole)) && (part.empty() || all_digits(part)) &&
         !(whole.empty() && part.empty());
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbouring characters swapped count as one edit instead of two, so GOTO against GTOO
      // gives 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string number(double value) {
  std::string text = number_text(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace kovarn::author
