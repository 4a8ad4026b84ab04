// Pictures outside the game: one drawing as the 640 x 480 screen kovarn shows it (PNG) or as SVG
// (one <line> a segment, in the real colours), and a contact sheet of every picture of a game.
// Each is drawn by draw_picture itself, so what comes out is what the player sees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace kovarn::author {

// The screen after draw_picture of the drawing file, on a screen that shows nothing else;
// nullptr when the file cannot be opened.
std::unique_ptr<Screen> picture_screen(const std::filesystem::path& drawing);

// The drawing as SVG of the 640 x 480 screen: black, the white canvas frame, one <line> per
// record; nullopt when the file cannot be opened.
std::optional<std::string> picture_svg(const std::filesystem::path& drawing);

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // colour indices, row by row
};

// Where a picture's canvas stands on a contact sheet.
struct SheetTile {
  std::string name;
  int x = 0, y = 0;  // the sheet pixel of the canvas frame's top left corner
};

// Every drawing given (name, file), each as its canvas with the frame, three to a row, labelled
// with its name below; the tiles say where each one is.
Raster contact_sheet(const std::vector<std::pair<std::string, std::filesystem::path>>& drawings,
                     std::vector<SheetTile>* tiles = nullptr);

}  // namespace kovarn::author
