// Whole files as bytes, for the tools that look at a game file as its author wrote it: every
// byte, line ends, NUL and Ctrl-Z included (the script file reader hides those).
#pragma once

#include <optional>
#include <string>

namespace kovarn {

// The file's bytes; nullopt when it is missing, a folder or unreadable.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace kovarn
