// Running a program to its end and reporting how it ended.
#include "program_run.h"

#include <exception>
#include <iostream>

#include "console/program_end.h"

namespace kovarn {

int run_program(std::string_view name, const std::function<void()>& program) {
  try {
    program();
    return static_cast<int>(ExitStatus::normal);
  } catch (const ProgramEnd& end) {
    // A ProgramEnd prints nothing here, even when its status is failure, so whoever throws it must
    // already have shown the reason.
    return static_cast<int>(end.status);
  } catch (const std::exception& failure) {
    std::cerr << name << ": " << failure.what() << "\n";
    return static_cast<int>(ExitStatus::failure);
  }
}

void require_play_folder(Console& console, const PlayFolderLock& lock) {
  if (lock.state() != PlayFolderLock::State::held_elsewhere) return;
  console.open_screen();
  console.print_text("Another kovarn is playing in this folder.", true);
  // Caught by run_program, which turns it into the exit status, so this function must be called
  // from inside the program handed to run_program.
  throw ProgramEnd{ExitStatus::failure};
}

int usage_error(std::string_view usage) {
  std::cerr << "usage: " << usage << "\n";
  return static_cast<int>(ExitStatus::usage);
}

}  // namespace kovarn
