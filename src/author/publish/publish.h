// kovarn-author publish: a game made into a web page that plays it. The page, the program
// compiled to WebAssembly and the game's files (what kovarn reads of its folder, see
// published_files.h, and the welcome picture beside it, packed into one file) are written to a
// folder any web server can serve, into a zip of that folder for a game-hosting site, or all
// into one HTML file that also plays when opened from the disk. The pictures no room shows
// stay behind, and the drawing editor goes along, only when asked. Nothing is ever written into
// the game folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "author/publish/published_files.h"

namespace kovarn::author {

// What publish writes: a folder, one HTML file, or a zip of the folder.
enum class PublishForm { folder, single_file, zip };

struct PublishOptions {
  std::filesystem::path game;  // the game folder; welcome2.gfx lies beside it
  std::filesystem::path out;   // the folder, the HTML file (".html" added when it lacks it)
                               // or the zip (".zip" added likewise)
  PublishForm form = PublishForm::folder;
  bool editor = false;             // the drawing editor's page and program too (not single_file)
  std::filesystem::path frontend;  // where the web front end is; empty for the default
  bool keep_unused = false;        // the pictures no room shows packed too
};

struct PublishedFile {
  std::string name;
  std::uintmax_t bytes = 0;
};

struct PublishReport {
  std::vector<PublishedFile> packed;   // the game's files, by their path in the pack
  std::vector<LeftOutFile> left_out;   // the game folder's files the page does not get
  std::vector<PublishedFile> unused;   // the pictures no room shows: left out, or kept if asked
  bool builtin_welcome = false;        // no welcome picture beside the game nor installed
  std::vector<PublishedFile> written;  // the files written out (inside the zip, for a zip)
  std::uintmax_t total_bytes = 0;      // of the files written
  std::filesystem::path out;           // the folder, HTML file or zip written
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

// The game folder as a page gets it: its name, its title and its pack, with what was packed and
// left out in report; PublishError when the game cannot be published.
struct PackedGame {
  std::string name;
  std::string title;
  std::string pack;
  PublishReport report;
};
// keep_unused packs the pictures no room shows too.
PackedGame pack_game(const std::filesystem::path& game, bool keep_unused = false);

// The files of a published folder but the pack and the service worker (which would keep the
// files in a cache), in the order publish writes them: the page of the game of that name and
// title (its template filled in), the front end's files, the drawing editor's when asked, and the
// manifest. frontend empty for the default; PublishError when it lacks one.
std::vector<PackedFile> page_files(const std::filesystem::path& frontend, const std::string& name,
                                   const std::string& title, bool editor = false);

// The name the page fetches the pack under.
inline constexpr std::string_view pack_file_name = "game.pack";

}  // namespace kovarn::author
