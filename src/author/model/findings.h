// What check reports: one finding per line of a game file, in the form compilers use and
// editors jump to ("PATH:LINE: error: ..."), and the list the checks add them to, which folds
// repeated findings of one kind in one file and puts findings that follow from another under it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovarn::author {

enum class Severity { error, warning, note };

struct Finding {
  std::string file;  // as shown
  int line = 0;      // 0 for a finding about the file or folder as a whole
  Severity severity = Severity::error;
  std::string message;
  int column = 0;  // counted from 1 where the rule is about one column; 0 otherwise
  // The commands that lead to what it reports, as a player types them, where it has them: the
  // message then ends with them as a walkthrough line ("> west; take matches").
  std::vector<std::string> commands = {};
};

// The text with each invisible character (a tab, a control character, a byte-order mark, a
// no-break space) written as its name in angle brackets ("<a tab>"), never raw.
std::string invisibles_named(std::string_view text);

// The same for text of several lines, such as a game's answers: its line feeds stay line breaks,
// and a line of "^" marks under a line is widened with it, so each mark stays under its character.
// What every tool prints of a path or a game's text goes through one of the two, so that no byte
// of a game file can move the cursor, clear the screen or retitle the author's terminal.
std::string lines_with_invisibles_named(std::string_view text);

// "PATH:LINE: error: message" ("PATH:LINE:COLUMN: ..." with a column, "PATH: ..." without a
// line).
std::string format_finding(const Finding& finding);

// By file, then line; findings on one line keep the order they were made in.
void sort_findings(std::vector<Finding>& findings);

// "N errors, M warnings, K notes".
std::string summary_line(const std::vector<Finding>& findings);

// The findings of one check run. Of each kind of finding (its message with the quoted text and
// the numbers left out) in one file the first few are kept, and a note counts the rest. A
// finding that marks a cause (a file kovarn cannot read as the author meant) takes after it, as
// notes, the findings that follow from it.
class FindingList {
 public:
  static constexpr int kept_of_a_kind = 3;
  // kept: how many findings of a kind are kept in a file (an editor shows every one).
  explicit FindingList(int kept = kept_of_a_kind) : kept_(kept) {}

  void add(Finding finding);
  // A finding that explains others: those added with follows() naming the same cause are shown
  // after it as notes, not as findings of their own.
  // One that follows from an earlier cause of the same name goes under that one instead.
  void add_cause(const std::string& cause, Finding finding, bool follows_earlier = false);
  void add_following(const std::string& cause, Finding finding);
  // Findings about the game as a whole (items, timers, rooms reached) that a cause anywhere in
  // the game may explain: folded under the first cause when there is one.
  void add_game_wide(Finding finding);

  // Sorted by file and line, each cause followed by what follows from it, the folded counts as
  // notes; the findings about the game as a whole last, by file and line among themselves.
  std::vector<Finding> take();

 private:
  struct Kind {
    int count = 0;
    std::size_t last_kept = 0;  // index in findings_ of the last one kept
  };
  bool keep(const Finding& finding);

  int kept_ = kept_of_a_kind;
  std::vector<Finding> findings_;
  std::map<std::string, Kind> kinds_;  // by file and kind
  std::map<std::string, Finding> causes_;
  std::vector<std::string> cause_order_;
  std::map<std::string, std::vector<Finding>> following_;
  std::vector<Finding> game_wide_;
};

}  // namespace kovarn::author
