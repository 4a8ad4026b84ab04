// Placeholder entry of kovarn-gfx until the editor lands: opens the screen and waits.
#include "editor/editor.h"

namespace kovarn {

void run_editor(Console& console) {
  console.open_screen();
  console.prompt_text("Are you sure you want to exit? (Y/N) ");
}

}  // namespace kovarn
