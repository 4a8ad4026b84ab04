// Ending play when a working file cannot be written.
#include "interpreter/working_files.h"

#include <string>

#include "console/program_end.h"
#include "files/file_writes.h"

namespace kovarn {

void ensure_written(Game& game, bool written, const LineFile& file) {
  if (written) return;
  const std::string reason = failure_reason();
  game.console.print_text("The working file " + file.path().filename().string() +
                              " could not be written: " + reason + ".",
                          true);
  throw ProgramEnd{ExitStatus::failure};
}

}  // namespace kovarn
