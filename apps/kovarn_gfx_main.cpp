// kovarn-gfx: the drawing editor in a window.
#include "console/console.h"
#include "editor/editor.h"
#include "program_run.h"
#include "window_icons.h"
#include "window_main.h"

int main(int argc, char**) {
  return kovarn::run_in_window("kovarn-gfx", kovarn::kovarn_gfx_window_icon, argc,
                               [](kovarn::Console& console) {
                                 // The lock object is made before the editor starts and lives
                                 // until this lambda ends, by return or exception, so it outlasts
                                 // everything the editor does in the folder.
                                 const kovarn::PlayFolderLock lock(".");
                                 kovarn::require_play_folder(console, lock);
                                 kovarn::run_editor(console, ".");
                               });
}
