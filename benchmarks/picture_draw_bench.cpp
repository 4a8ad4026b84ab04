// Showing a picture as kovarn shows a room's: draw_picture (the canvas cleared and framed, the
// drawing file read and drawn), without the picture cache, for each drawing file named in
// KOVARN_PICTURES (separated by ":"); import_bench.sh names the pictures it imported.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "drawing/drawing.h"
#include "hosts/scripted/scripted_host.h"

namespace {

void draw_picture_file(benchmark::State& state, const std::filesystem::path& file) {
  kovarn::ScriptedHost host;
  kovarn::Console console(host);
  console.open_screen();
  const std::filesystem::path stem = file.parent_path() / file.stem();
  for (auto _ : state) {
    kovarn::draw_picture(console, stem.parent_path(), stem.filename().string());
    benchmark::DoNotOptimize(console.screen().pixels().data());
  }
}

// Registers one benchmark a picture.
bool register_pictures() {
  const char* list = std::getenv("KOVARN_PICTURES");
  if (list == nullptr) {
    // Without pictures named there is nothing to time; a placeholder says so.
    benchmark::RegisterBenchmark("draw_picture", [](benchmark::State& state) {
      for (auto _ : state) {
      }
      state.SkipWithError("KOVARN_PICTURES names no drawing files (import_bench.sh sets it)");
    });
    return false;
  }
  std::string names = list;
  for (std::size_t start = 0; start <= names.size();) {
    std::size_t end = names.find(':', start);
    if (end == std::string::npos) end = names.size();
    const std::string file = names.substr(start, end - start);
    if (!file.empty()) {
      benchmark::RegisterBenchmark(
          ("draw_picture/" + std::filesystem::path(file).filename().string()).c_str(),
          [file](benchmark::State& state) { draw_picture_file(state, file); })
          ->Unit(benchmark::kMillisecond);
    }
    start = end + 1;
  }
  return true;
}

const bool registered = register_pictures();

}  // namespace
