// kovarn-gfx: the drawing editor in a window.
#include "console/console.h"
#include "editor/editor.h"
#include "window_main.h"

int main(int argc, char**) {
  return kovarn::run_in_window("kovarn-gfx", argc,
                               [](kovarn::Console& console) { kovarn::run_editor(console, "."); });
}
