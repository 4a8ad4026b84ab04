// kovarn-gfx in a web page: the page mounts the browser's storage on the editor's folder and
// starts this with that folder; the editor keeps its scratch file and the drawings there.
#include <iostream>
#include <string>

#include "editor/editor.h"
#include "web_program.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kovarn-gfx FOLDER\n";
    return kovarn::end_in_page(2);
  }
  const std::string folder = argv[1];
  return kovarn::run_in_page("kovarn-gfx", [&](kovarn::Console& console, kovarn::WebHost&) {
    kovarn::run_editor(console, folder);
  });
}
