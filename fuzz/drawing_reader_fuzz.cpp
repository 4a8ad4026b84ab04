// libFuzzer target: a drawing file of arbitrary text drawn as a picture, fresh and then again
// from the picture cache: both must leave exactly the same screen.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "drawing/drawing.h"
#include "fuzz_folder.h"
#include "hosts/scripted/scripted_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  fuzzing::write("p.gfx", std::string(reinterpret_cast<const char*>(data), size));
  ScriptedHost fresh_host, cached_host;
  Console fresh(fresh_host), cached(cached_host);
  PictureCache cache;
  draw_picture(fresh, fuzzing::folder(), "p");
  draw_picture(cached, fuzzing::folder(), "p", &cache);  // drawn and kept
  cached.screen().fill_raster(3);
  draw_picture(cached, fuzzing::folder(), "p", &cache);  // drawn from the cache
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      // Only what the picture drew is compared: elsewhere the two screens started differently.
      const int want = fresh.screen().pixel(x, y), got = cached.screen().pixel(x, y);
      if (want != got && !(want == 0 && got == 3)) std::abort();
    }
  }
  return 0;
}
