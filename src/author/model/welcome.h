// The welcome picture a game is played with outside the player's own folder: the file the
// author names, else welcome2.gfx beside the game's folder, else the one installed with kovarn,
// else the copy of games/welcome2.gfx built into kovarn-author.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kovarn::author {

// welcome2.gfx beside the game's folder, else the installed one; empty when there is none.
std::filesystem::path welcome_picture_for(const std::filesystem::path& game);

// The bytes of games/welcome2.gfx, built into kovarn-author.
std::string_view builtin_welcome_picture();

// Chooses the welcome picture for the games that test and record play. The built-in picture is
// written to a scratch folder the first time it is needed and removed with this object.
class WelcomeChooser {
 public:
  // chosen: the file named with --welcome, or empty.
  explicit WelcomeChooser(std::filesystem::path chosen);
  ~WelcomeChooser();
  WelcomeChooser(const WelcomeChooser&) = delete;
  WelcomeChooser& operator=(const WelcomeChooser&) = delete;

  // The file to play the game with; empty, with problem saying why, when there is none.
  std::filesystem::path picture_for(const std::filesystem::path& game, std::string& problem);

 private:
  std::filesystem::path chosen_;
  std::optional<std::filesystem::path> scratch_;
};

}  // namespace kovarn::author
