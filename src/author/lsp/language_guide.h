// A line of the author's guide for each statement and description directive, shown by
// completion and hover. The keywords and their columns come from the interpreter's own table
// (interpreter/script_format.h), and so does how each line is written; only the explanations
// are written here, by statement and directive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovarn::author::lsp {

struct GuideEntry {
  std::string_view keyword;  // "GOTO", "%D"
  std::string form;          // how the line is written: "GOTO room", from its argument
  std::string_view meaning;
};

// The statements, in the interpreter's order.
const std::vector<GuideEntry>& statement_guide();
// The description directives.
const std::vector<GuideEntry>& directive_guide();

}  // namespace kovarn::author::lsp
