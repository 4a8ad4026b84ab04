// Formatting, ordering, folding and counting findings.
#include "author/model/findings.h"

#include "author/model/characters.h"
#include "author/model/wording.h"

#include <algorithm>
#include <vector>

namespace kovarn::author {

namespace {

// What makes two findings the same kind: their message without the quoted text and the numbers
// that differ from line to line.
std::string kind_of(const Finding& finding) {
  // The file and the severity open the key, so the same wording in another file, or as a warning
  // instead of an error, is counted apart.
  std::string kind = finding.file + '\n' + std::to_string(static_cast<int>(finding.severity));
  bool quoted = false;
  for (const char c : finding.message) {
    // The quote marks are dropped with what stands between them: both "A" at 12 and "LAMP" at 7
    // leave just " at ". After an unpaired quote the rest of the message is left out.
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && !(c >= '0' && c <= '9')) {
      kind += c;
    }
  }
  return kind;
}

Finding as_note(Finding finding, const std::string& why) {
  finding.severity = Severity::note;
  finding.message = why + finding.message;
  return finding;
}

// The findings that follow from a cause, as notes after it: the first few, then a count.
void append_following(std::vector<Finding>& out, const Finding& cause,
                      std::vector<Finding> following) {
  sort_findings(following);
  // The limit here is the class constant, not the kept number a list was made with. With 5
  // following findings, 3 become notes and the last note counts the other 2, at the cause's own
  // line.
  const std::size_t shown =
      std::min(following.size(), static_cast<std::size_t>(FindingList::kept_of_a_kind));
  for (std::size_t i = 0; i < shown; ++i) {
    out.push_back(as_note(
        following[i], "may follow from " + cause.file + ":" + std::to_string(cause.line) + ": "));
  }
  if (following.size() > shown) {
    out.push_back({cause.file, cause.line, Severity::note,
                   "... and " +
                       counted(following.size() - shown, "more finding that follows",
                               "more findings that follow") +
                       " from this one: mend it and check again"});
  }
}

// Gives an empty name for a character that can be printed as it is, with length still set to 1, so
// a caller can step on by length in either case. at must be inside text.
std::string invisible_name(std::string_view text, std::size_t at, std::size_t* length) {
  std::size_t size = 1;
  std::string name;
  // Unsigned, because a plain char may be negative for bytes of 128 and more, and these would then
  // pass the test for control characters below 32.
  const auto byte = static_cast<unsigned char>(text[at]);
  if (text.substr(at, byte_order_mark.size()) == byte_order_mark) {
    size = byte_order_mark.size();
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

// A line of "^" marks (and blanks) under the characters of the line above it.
bool is_marks_line(std::string_view line) {
  // At least one "^" is required, so an empty line or one of blanks alone does not count as marks.
  return line.find('^') != std::string_view::npos &&
         line.find_first_not_of(" ^") == std::string_view::npos;
}

// A line and the marks under it, the line's control bytes named and each mark widened with the
// character it stands under, so that it still stands under it.
std::string marked_line_named(std::string_view line, std::string_view marks) {
  // Both strings grow by the same number of characters at each step. For the line a, tab, b with a
  // mark in its third column, the tab becomes the 7 characters "<a tab>" and the mark moves to
  // column 9, still under b.
  std::string named, widened;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const std::string shown = byte < 32 || byte == 127
                                  ? "<" + invisible_name(line, i, nullptr) + ">"
                                  : std::string(1, line[i]);
    named += shown;
    widened.append(shown.size(), i < marks.size() && marks[i] == '^' ? '^' : ' ');
  }
  // Marks beyond the end of the line, such as one for something absent there, are kept at the same
  // distance from its end.
  if (marks.size() > line.size()) widened += marks.substr(line.size());
  while (!widened.empty() && widened.back() == ' ') widened.pop_back();
  return named + "\n" + widened;
}

}  // namespace

std::string invisibles_named(std::string_view text) {
  std::string named;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const std::string name = invisible_name(text, i, &length);
    if (name.empty()) {
      named += text[i];
    } else {
      named += "<" + name + ">";
    }
    i += length;
  }
  return named;
}

std::string lines_with_invisibles_named(std::string_view text) {
  std::vector<std::string_view> lines;
  // The test is <= so that text ending in a line feed yields a last, empty line: "a" and a line
  // feed give two lines, and joining them puts the line feed back. Empty text yields one empty
  // line.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string named;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) named += '\n';
    if (i + 1 < lines.size() && is_marks_line(lines[i + 1])) {
      named += marked_line_named(lines[i], lines[i + 1]);
      // The marks line was written together with the line above it, so it is passed over here.
      ++i;
    } else {
      named += invisibles_named(lines[i]);
    }
  }
  return named;
}

std::string format_finding(const Finding& finding) {
  // Indexed by the value of Severity, so the order must stay that of the enum.
  static constexpr const char* names[] = {"error", "warning", "note"};
  std::string text = invisibles_named(finding.file) + ":";
  if (finding.line > 0) text += std::to_string(finding.line) + ":";
  // A column without a line is left out, since the number would be read as a line.
  if (finding.line > 0 && finding.column > 0) text += std::to_string(finding.column) + ":";
  text += " ";
  text += names[static_cast<int>(finding.severity)];
  text += ": " + invisibles_named(finding.message);
  return text;
}

void sort_findings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
}

std::string summary_line(const std::vector<Finding>& findings) {
  int counts[3] = {};
  for (const Finding& finding : findings) ++counts[static_cast<int>(finding.severity)];
  auto count_of = [&counts](Severity severity, std::string_view what) {
    return counted(static_cast<std::size_t>(counts[static_cast<int>(severity)]), what);
  };
  return count_of(Severity::error, "error") + ", " + count_of(Severity::warning, "warning") + ", " +
         count_of(Severity::note, "note");
}

// Counts the finding even when it is refused, as take() needs the full number for its note. With a
// limit of 3, the fourth of a kind raises count to 4 and returns false.
bool FindingList::keep(const Finding& finding) {
  Kind& kind = kinds_[kind_of(finding)];
  if (++kind.count > kept_) return false;
  // This is the index the finding will have once add() has pushed it, so nothing may be pushed in
  // between.
  kind.last_kept = findings_.size();
  return true;
}

void FindingList::add(Finding finding) {
  if (keep(finding)) findings_.push_back(std::move(finding));
}

// Causes go past keep(), so they are not folded however many are alike.
void FindingList::add_cause(const std::string& cause, Finding finding, bool follows_earlier) {
  if (follows_earlier && causes_.count(cause) != 0) {
    add_following(cause, std::move(finding));
    return;
  }
  if (causes_.count(cause) == 0) cause_order_.push_back(cause);
  // emplace leaves an earlier cause of this name in place, so what follows is shown under the
  // first one. The finding is copied here and may be moved just after.
  causes_.emplace(cause, finding);
  findings_.push_back(std::move(finding));
}

// The cause need not be known yet: take() matches the names once everything has been added.
void FindingList::add_following(const std::string& cause, Finding finding) {
  following_[cause].push_back(std::move(finding));
}

void FindingList::add_game_wide(Finding finding) {
  game_wide_.push_back(std::move(finding));
}

// To be called once, after the last add: it moves findings out of the list and appends the folded
// counts to it.
std::vector<Finding> FindingList::take() {
  // Following findings whose cause was never found stand as findings of their own.
  for (auto& [cause, following] : following_) {
    if (causes_.count(cause) != 0) continue;
    // They go through add(), so they are folded by kind, and this has to come before the counts
    // are turned into notes below.
    for (Finding& finding : following) add(std::move(finding));
    following.clear();
  }
  // Without a cause, the findings about the game as a whole come after those about single
  // lines, which often explain them (a block that swallows the one that gives an item).
  std::vector<Finding> whole_game;
  if (cause_order_.empty() && !game_wide_.empty()) {
    // A list of its own folds and sorts these apart from the rest. It has neither causes nor
    // game-wide findings, so its take() does not nest further.
    FindingList game_wide(kept_);
    for (Finding& finding : game_wide_) game_wide.add(std::move(finding));
    whole_game = game_wide.take();
    game_wide_.clear();
  } else if (!cause_order_.empty()) {
    // The first cause is the one added first, not the first by name as in causes_.
    std::vector<Finding>& first = following_[cause_order_.front()];
    first.insert(first.end(), game_wide_.begin(), game_wide_.end());
  }
  for (const auto& [key, kind] : kinds_) {
    if (kind.count <= kept_) continue;
    // last_kept is an index into the unsorted list, so the notes are made before sorting. With 7
    // of a kind and a limit of 3, the note says 4 more; the stable sort leaves it behind the last
    // one kept on that line.
    const Finding& last = findings_[kind.last_kept];
    findings_.push_back(
        {last.file, last.line, Severity::note,
         "... and " + std::to_string(kind.count - kept_) + " more like it in this file"});
  }
  sort_findings(findings_);
  // The causes by the finding that shows each, in the order of their names.
  auto shown_as = [](const Finding& finding) {
    return finding.file + '\n' + std::to_string(finding.line) + '\n' + finding.message;
  };
  std::map<std::string, std::vector<std::string>> causes_shown;
  for (const auto& [cause, first] : causes_) causes_shown[shown_as(first)].push_back(cause);
  std::vector<Finding> out;
  out.reserve(findings_.size());
  for (Finding& finding : findings_) {
    out.push_back(finding);
    auto shown = causes_shown.find(shown_as(finding));
    if (shown == causes_shown.end()) continue;
    for (const std::string& cause : shown->second) {
      auto following = following_.find(cause);
      if (following != following_.end() && !following->second.empty()) {
        append_following(out, finding, std::move(following->second));
        // Emptied so that a second finding with the same file, line and message does not show the
        // notes again.
        following->second.clear();
      }
    }
  }
  out.insert(out.end(), whole_game.begin(), whole_game.end());
  return out;
}

}  // namespace kovarn::author
