// Carrying a subcommand's exit status out of CLI11's callback to main.
#include <CLI/CLI.hpp>

#include "author/model/commands.h"

namespace kovarn::author {

void finish(int status) {
  throw CLI::RuntimeError(status);
}

}  // namespace kovarn::author
