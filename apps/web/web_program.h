// What both programs in a web page share: unpacking the game's pack into the play folder and
// telling the page how the program ended.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "console/console.h"
#include "hosts/web/web_host.h"

namespace kovarn {

// Writes the files of the pack at pack_path into root (files that already hold the same bytes
// are left alone, so what the player made there stays). False, with a message on standard
// error, when the pack cannot be read or a file cannot be written.
bool unpack_into(const std::filesystem::path& pack_path, const std::filesystem::path& root);

// Tells the page that the program ended with status, before it could run (a wrong start);
// returns status.
int end_in_page(int status);

// Runs program on a console over the web host, then calls finish with the exit status and tells
// the page that status; returns it.
int run_in_page(std::string_view name, const std::function<void(Console&, WebHost&)>& program,
                const std::function<void(int)>& finish = {});

}  // namespace kovarn
