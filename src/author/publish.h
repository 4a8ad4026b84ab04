// kovarn-author publish: a game made into a web page that plays it. The page, the program
// compiled to WebAssembly and the game's files (its folder and the welcome picture beside it,
// packed into one file; not its walkthroughs in tests/ nor the savegames in saves/) are written
// to a folder any web server can serve, or all into one HTML file that also plays when opened
// from the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovarn::author {

struct PublishOptions {
  std::filesystem::path game;  // the game folder; welcome2.gfx lies beside it
  std::filesystem::path out;   // the folder to write, or the HTML file with single_file
  bool single_file = false;
  std::filesystem::path frontend;  // where the web front end is; empty for the default
};

struct PublishedFile {
  std::string name;
  std::uintmax_t bytes = 0;
};

struct PublishReport {
  std::vector<PublishedFile> packed;   // the game's files, by their path in the pack
  std::vector<PublishedFile> written;  // the files written out
  std::uintmax_t total_bytes = 0;      // of the files written
};

// A game or front end that cannot be read, or an output that cannot be written.
struct PublishError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The front end this program was built with: the web build's folder in the build tree when it
// is there, otherwise share/kovarn/web beside the installed program.
std::filesystem::path default_frontend();

// Writes the published game; PublishError when it cannot.
PublishReport publish_game(const PublishOptions& options);

}  // namespace kovarn::author
