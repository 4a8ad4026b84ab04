// The subcommands of kovarn-author. Each is registered on the program's CLI11 App by one
// function from its own source file, which returns the subcommand with its action; main runs the
// action of the subcommand given once the arguments are parsed, and the action returns the exit
// status (0 success, 1 what it does failed, 2 usage).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace CLI {
class App;
}

namespace kovarn::author {

struct Subcommand {
  CLI::App* app = nullptr;
  std::function<int()> run;  // returns the exit status
};

Subcommand add_check_command(CLI::App& app);
Subcommand add_test_command(CLI::App& app);
Subcommand add_record_command(CLI::App& app);
Subcommand add_map_command(CLI::App& app);
// explore [--depth N] [--states N] [--write-walkthrough FILE] [--json] GAME (explore.h).
Subcommand add_explore_command(CLI::App& app);
Subcommand add_pictures_command(CLI::App& app);
Subcommand add_render_command(CLI::App& app);
Subcommand add_new_command(CLI::App& app);
// publish [--single-file] [--frontend DIR] GAME OUT: the game as a web page (publish.h).
Subcommand add_publish_command(CLI::App& app);
Subcommand add_import_command(CLI::App& app);  // import SOURCE.png|.svg OUT.gfx (import.h)

// Why a path given as a game folder is none: an empty error code for a folder; otherwise
// no_such_file_or_directory, not_a_directory, filename_too_long, permission_denied or whatever
// the system says. Never throws, whatever the path.
std::error_code game_folder_error(const std::filesystem::path& folder);
// "PATH: no such game folder", with the system's reason after it when the path is there or
// cannot be looked at: the one wording of every subcommand.
std::string no_game_folder(const std::filesystem::path& folder, std::error_code error);

// A subcommand's check of its game folder: game_folder_error, and when there is one,
// "kovarn-author COMMAND: " and no_game_folder on standard error. The subcommand then ends
// with status 1.
std::error_code require_game_folder(std::string_view command, const std::filesystem::path& folder);

}  // namespace kovarn::author
