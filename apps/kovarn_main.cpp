// kovarn: the game interpreter in a window.
#include "console/console.h"
#include "interpreter/kovarn.h"
#include "program_run.h"
#include "window_icons.h"
#include "window_main.h"

int main(int argc, char**) {
  return kovarn::run_in_window("kovarn", kovarn::kovarn_window_icon, argc,
                               [](kovarn::Console& console) {
                                 const kovarn::PlayFolderLock lock(".");
                                 // Throws ProgramEnd when another program holds the folder, so the
                                 // game never starts; as the status is failure, run_in_window then
                                 // keeps the window open on the message.
                                 kovarn::require_play_folder(console, lock);
                                 kovarn::run_kovarn(console, ".");
                               });
}
