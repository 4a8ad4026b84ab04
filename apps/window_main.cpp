// Both window programs: the argument check, the window, and how the program ends.
#include "window_main.h"

#include <optional>
#include <string>

#include "console/program_end.h"
#include "hosts/sdl/sdl_host.h"
#include "program_run.h"

namespace kovarn {

int run_in_window(std::string_view name, const WindowIcon& icon, int argc,
                  const std::function<void(Console&)>& program) {
  if (argc > 1) return usage_error(std::string(name) + " (it takes no arguments)");
  std::optional<SdlHost> host;
  std::optional<Console> console;
  int status = run_program(name, [&] {
    host.emplace(name, icon);
    console.emplace(*host);
    program(*console);
  });
  if (status == static_cast<int>(ExitStatus::failure) && console) host->hold(console->screen());
  return status;
}

}  // namespace kovarn
