// The subcommands of kovarn-author. Each is registered on the program's CLI11 App by one
// function from its own source file; the subcommand's action runs once its arguments are parsed
// and ends with finish(), which carries its exit status back to main.
#pragma once

namespace CLI {
class App;
}

namespace kovarn::author {

void add_check_command(CLI::App& app);
void add_test_command(CLI::App& app);
void add_record_command(CLI::App& app);
void add_map_command(CLI::App& app);
// explore [--depth N] [--states N] [--write-walkthrough FILE] [--json] GAME (explore.h).
void add_explore_command(CLI::App& app);
void add_pictures_command(CLI::App& app);
void add_render_command(CLI::App& app);
void add_new_command(CLI::App& app);
// publish [--single-file] [--frontend DIR] GAME OUT: the game as a web page (publish.h).
void add_publish_command(CLI::App& app);
void add_import_command(CLI::App& app);  // import SOURCE.png|.svg OUT.gfx (import.h)
void add_lsp_command(CLI::App& app);     // lsp: the language server (lsp/server.h)

// Ends the subcommand with its exit status (0 success, 1 what it checks failed, 2 usage).
[[noreturn]] void finish(int status);

}  // namespace kovarn::author
