// How kovarn-author's messages count things: "1 room", "2 rooms", the word's plural given where
// adding "s" would not make it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kovarn::author {

// n and the word for one thing, or for n of them: counted(1, "room") is "1 room",
// counted(3, "room") "3 rooms", counted(2, "match", "matches") "2 matches".
inline std::string counted(std::size_t n, std::string_view one, std::string_view many = {}) {
  std::string text = std::to_string(n) + " ";
  if (n == 1) return text.append(one);
  if (many.empty()) return text.append(one).append("s");
  return text.append(many);
}

}  // namespace kovarn::author
