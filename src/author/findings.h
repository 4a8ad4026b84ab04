// What check reports: one finding per line of a game file, in the form compilers use and
// editors jump to ("PATH:LINE: error: ...").
#pragma once

#include <string>
#include <vector>

namespace kovarn::author {

enum class Severity { error, warning, note };

struct Finding {
  std::string file;  // as shown
  int line = 0;      // 0 for a finding about the file or folder as a whole
  Severity severity = Severity::error;
  std::string message;
};

// "PATH:LINE: error: message" ("PATH: error: message" without a line).
std::string format_finding(const Finding& finding);

// By file, then line; findings on one line keep the order they were made in.
void sort_findings(std::vector<Finding>& findings);

}  // namespace kovarn::author
