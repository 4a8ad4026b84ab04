// The checks on a request's Host, Origin and walkthrough name.
#include "author/serve/request_rules.h"

#include <algorithm>
#include <cctype>

namespace kovarn::author {

namespace {

// Compares plain strings, with no state and no name lookup, to decide whether a Host or Origin
// value belongs to this server and whether a name may become a file name. The origin check strips
// its scheme and passes the rest to the host check, so both accept the same names and demand the
// same port.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool is_own_host(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  // The <= keeps at least one character for the name: for port 8080, ":8080" alone is refused.
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) {
    return false;
  }
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || equal_ignoring_case(name, "localhost");
}

bool is_own_origin(std::string_view origin, int port) {
  constexpr std::string_view scheme = "http://";
  return origin.substr(0, scheme.size()) == scheme &&
         is_own_host(origin.substr(scheme.size()), port);
}

bool is_walkthrough_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '-') return false;
  // isalnum is undefined for negative values, so a char is cast before the call.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
  });
}

}  // namespace kovarn::author
