// What the live server takes from a request, decided without the network: a Host header that
// names the server itself (so a page of another site that had its name resolve to this machine
// is refused), an Origin that is the server's own (so another site cannot make the server write),
// the page files by their fixed names only (never a path taken from the URL), and the name of a
// walkthrough to write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovarn::author {

// True when host is "127.0.0.1:PORT" or "localhost:PORT" (the name in any case), for port.
bool is_own_host(std::string_view host, int port);

// True when origin is "http://" followed by an own host.
bool is_own_origin(std::string_view origin, int port);

// A walkthrough's name as the page asks for it: 1 to 64 letters, digits, "-" and "_", not
// starting with "-"; the file is tests/NAME.txt.
bool is_walkthrough_name(std::string_view name);

}  // namespace kovarn::author
