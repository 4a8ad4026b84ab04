// kovarn: the game interpreter in a window.
#include "console/console.h"
#include "interpreter/kovarn.h"
#include "window_main.h"

int main(int argc, char**) {
  return kovarn::run_in_window("kovarn", argc,
                               [](kovarn::Console& console) { kovarn::run_kovarn(console, "."); });
}
