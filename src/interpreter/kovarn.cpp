// Placeholder entry of kovarn until the start-up sequence lands: opens the screen and waits.
#include "interpreter/kovarn.h"

namespace kovarn {

void run_kovarn(Console& console) {
  console.open_screen();
  console.set_text_window(17, 30);
  console.prompt_text("What game should I load? (`quit` to quit) ");
}

}  // namespace kovarn
