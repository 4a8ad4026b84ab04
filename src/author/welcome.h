// The welcome picture a game is played with outside the player's own folder: welcome2.gfx
// beside the game's folder, or else the one installed with kovarn.
#pragma once

#include <filesystem>

namespace kovarn::author {

// Empty when there is none.
std::filesystem::path welcome_picture_for(const std::filesystem::path& game);

}  // namespace kovarn::author
