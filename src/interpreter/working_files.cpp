// Ending play when a working file cannot be written.
#include "interpreter/working_files.h"

#include <string>

#include "console/program_end.h"
#include "files/file_writes.h"

namespace kovarn {

void ensure_written(Game& game, const FileResult& written, const LineFile& file) {
  if (written) return;
  game.console.print_text("The working file " + file.path().filename().string() +
                              " could not be written: " + written.reason() + ".",
                          true);
  throw ProgramEnd{ExitStatus::failure};
}

}  // namespace kovarn
