// kovarn in a web page. The page mounts the browser's storage on the play folder, puts the
// game's pack into the file system and starts this with the play folder, the pack's path and
// the game's name. The game is unpacked into the play folder and kovarn runs there; the page
// types the game's name at the prompt.
#include <iostream>
#include <string>

#include "interpreter/kovarn.h"
#include "web_program.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kovarn FOLDER PACK GAME new|resume\n";
    return kovarn::end_in_page(2);
  }
  const std::string root = argv[1];
  if (!kovarn::unpack_into(argv[2], root)) return kovarn::end_in_page(1);
  return kovarn::run_in_page("kovarn", root,
                             [](kovarn::Console& console) { kovarn::run_kovarn(console); });
}
