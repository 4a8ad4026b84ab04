// kovarn-gfx's entry: the screen, the editor's start state, then the key loop until "M".
#include "editor/editor.h"

#include "editor/editor_state.h"

namespace kovarn {

void run_editor(Console& console) {
  console.open_screen();
  Editor editor{console, {}, {}};
  reset_editor(editor);
  key_loop(editor);
}

}  // namespace kovarn
