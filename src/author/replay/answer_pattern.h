// The patterns of walkthrough "~" lines: RE2's syntax, matched by RE2, which takes time linear
// in the answer and never recurses, so no pattern and no answer can crash or hang a test. Each
// byte is one character (the game's text is code page 437), and "^" and "$" also match at the
// ends of the answer's lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovarn::author {

// Why RE2 cannot use the pattern, or nullopt when it can.
std::optional<std::string> answer_pattern_error(std::string_view pattern);

// Whether the pattern matches somewhere in the answer; false for a pattern that cannot be used.
bool answer_matches(std::string_view answer, std::string_view pattern);

}  // namespace kovarn::author
