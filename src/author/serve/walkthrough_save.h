// A page's commands saved as a walkthrough that test replays: the commands are played again on
// the game as it stands on the disk, in a scratch folder, and written down with the answers the
// game gives them as checks (replay/recording.h), to tests/NAME.txt in the game folder, replaced
// whole through src/files. Nothing else is written, and only when a page asks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kovarn::author {

struct WalkthroughSaved {
  int status = 0;  // as HTTP says it: 201 written, 400 refused, 409 in the way, 500 not written
  std::string message;
};

// Plays the commands (one a line, as the page's live interface gives them: the game's name,
// which the page types itself, not among them) as the page plays them, and writes
// tests/NAME.txt; replace allows an existing walkthrough of that name to be replaced.
WalkthroughSaved save_walkthrough(const std::filesystem::path& game, const std::string& name,
                                  std::string_view commands, bool replace);

}  // namespace kovarn::author
