// kovarn-gfx's entry: the screen, the editor's start state, then the key loop until "M".
#include "editor/editor.h"

#include "editor/key_loop.h"

namespace kovarn {

void run_editor(Console& console, const std::filesystem::path& folder) {
  console.open_screen();
  Editor editor(console, folder);
  reset_editor(editor);
  key_loop(editor);
}

}  // namespace kovarn
