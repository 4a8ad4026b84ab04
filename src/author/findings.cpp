// Formatting and ordering findings.
#include "author/findings.h"

#include <algorithm>

namespace kovarn::author {

// Turns findings into their one-line text and puts a list of them in file and line order.
std::string format_finding(const Finding& finding) {
  // Indexed by the value of Severity, so the names must stay in the order of the enum.
  static constexpr const char* names[] = {"error", "warning", "note"};
  std::string text = finding.file + ":";
  if (finding.line > 0) text += std::to_string(finding.line) + ":";
  text += " ";
  text += names[static_cast<int>(finding.severity)];
  text += ": " + finding.message;
  return text;
}

void sort_findings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
}

}  // namespace kovarn::author
