// kovarn-author render FILE.gfx OUT.png|OUT.svg and kovarn-author pictures GAME OUT.png.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "author/model/commands.h"
#include "author/model/game_model.h"
#include "author/model/output_place.h"
#include "author/pictures/pictures.h"
#include "files/file_writes.h"
#include "files/game_folder.h"
#include "hosts/stream/screen_dump.h"
#include "text/text.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// Turns the render and pictures commands into files on disk. Each command fills an options struct
// while parsing; its action then checks the input, draws through picture_svg, picture_screen or
// contact_sheet, and hands the finished bytes to write_whole. The input checks come before
// drawing, and the output is replaced only once its content is complete. Empty content counts as a
// failed write, so an encoder that returns nothing does not leave an empty picture. The result is
// an exit code: 0 for success, 1 for a failure, 2 for an output name of the wrong kind.
bool write_whole(const fs::path& out, const std::string& content) {
  fs::path scratch = out;
  scratch += ".part";
  if (!content.empty() && replace_file(out, scratch, content)) return true;
  std::cerr << "kovarn-author: cannot write " << out.string() << "\n";
  return false;
}

struct RenderOptions {
  std::string drawing;
  std::string out;
};

// Why the drawing must not be read, by the folder rule of the game it belongs to (the folder
// above its gfx/ folder, or else its own folder); empty when it may be.
std::string why_not_read(const fs::path& drawing) {
  // cave/gfx/start.gfx is judged as gfx/start.gfx in the folder cave, while cave/start.gfx is
  // judged as start.gfx in cave.
  fs::path folder = drawing.parent_path();
  fs::path relative = drawing.filename();
  if (folder.filename() == "gfx") {
    relative = "gfx" / relative;
    folder = folder.parent_path();
  }
  // A bare start.gfx, or gfx/start.gfx, leaves no folder part, so the current folder stands in for
  // it.
  const EntryFault fault = game_entry_fault(folder.empty() ? "." : folder, relative);
  return fault == EntryFault::none ? "" : describe(fault);
}

int run_render(const RenderOptions& options) {
  // The folder rule is asked first, before the drawing is opened.
  if (const std::string why = why_not_read(options.drawing); !why.empty()) {
    std::cerr << "kovarn-author render: " << options.drawing << ": not read: " << why << "\n";
    return 1;
  }
  // Upper-casing lets .png, .Png and .PNG all pass. A name that is only .png has no extension in
  // std::filesystem and is refused.
  const std::string kind = upper_case(fs::path(options.out).extension().string());
  if (kind != ".PNG" && kind != ".SVG") {
    std::cerr << "kovarn-author render: " << options.out << ": the picture is written as .png or "
              << ".svg\n";
    return 2;
  }
  if (kind == ".SVG") {
    std::optional<std::string> svg = picture_svg(options.drawing);
    if (!svg) {
      std::cerr << "kovarn-author render: cannot read " << options.drawing << "\n";
      return 1;
    }
    return write_whole(options.out, *svg) ? 0 : 1;
  }
  std::unique_ptr<Screen> screen = picture_screen(options.drawing);
  if (!screen) {
    std::cerr << "kovarn-author render: cannot read " << options.drawing << "\n";
    return 1;
  }
  return write_whole(options.out, png_bytes(*screen)) ? 0 : 1;
}

struct SheetOptions {
  std::string game;
  std::string out;
};

// Refused entries do not stop the sheet: the pictures that may be read are still drawn and
// written, but the exit code is 1 so that a script notices.
int run_pictures(const SheetOptions& options) {
  if (require_game_folder("pictures", options.game)) return 1;
  // Checked before anything is drawn, so that the sheet does not become part of the game it shows.
  if (output_in_game_folder(options.game, options.out)) {
    std::cerr << "kovarn-author pictures: " << options.out << " is inside the game folder "
              << options.game << "; write the contact sheet somewhere else\n";
    return 1;
  }
  const GameModel game = read_game(options.game);
  for (const GameEntry& entry : game.refused) {
    std::cerr << "kovarn-author pictures: " << refused_message(game, entry) << "\n";
  }
  std::vector<std::pair<std::string, fs::path>> drawings;
  for (const auto& [name, source] : game.pictures) {
    // A name may be listed without a source file; it has nothing to draw and gets no tile.
    if (source) drawings.emplace_back(name, source->file);
  }
  // contact_sheet would give an empty tile for an empty list, so this case is stopped before it.
  if (drawings.empty()) {
    std::cerr << "kovarn-author pictures: " << options.game << " has no pictures in gfx/\n";
    return 1;
  }
  const Raster sheet = contact_sheet(drawings);
  const bool written =
      write_whole(options.out, png_bytes(sheet.width, sheet.height, sheet.pixels.data()));
  return written && game.refused.empty() ? 0 : 1;
}

}  // namespace

// The parser stores FILE and OUT straight into the shared options, and the returned action holds a
// share of them, so they live on after this function. Run the action only after parsing.
Subcommand add_render_command(CLI::App& app) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = app.add_subcommand(
      "render",
      "Draws one drawing file as kovarn shows it: a PNG of the 640 x 480 screen, or an "
      "SVG with one <line> per segment in the real colours");
  render->add_option("FILE", options->drawing, "the drawing file (FILE.gfx)")->required();
  render->add_option("OUT", options->out, "OUT.png or OUT.svg, replaced whole")->required();
  return {render, [options] { return run_render(*options); }};
}

// Shares its options with the returned action in the same way as add_render_command.
Subcommand add_pictures_command(CLI::App& app) {
  auto options = std::make_shared<SheetOptions>();
  CLI::App* pictures = app.add_subcommand(
      "pictures",
      "Draws every picture of a game's gfx/ folder as kovarn shows it, labelled with "
      "its name, on one PNG contact sheet");
  pictures->add_option("GAME", options->game, "the game folder")->required();
  pictures->add_option("OUT", options->out, "OUT.png, replaced whole")->required();
  return {pictures, [options] { return run_pictures(*options); }};
}

}  // namespace kovarn::author
