// Drawing a 100,000-segment picture from its file (field read, record parse, draw_line) beside
// drawing the same segments already parsed, as segments per second. The argument is the longest
// segment in pixels: short strokes show the cost of reading records, long ones that of drawing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "drawing/drawing.h"
#include "files/script_file.h"
#include "hosts/scripted/scripted_host.h"

namespace {

constexpr int segment_count = 100'000;

// Segments inside the canvas, whole coordinates as the editor writes them, at most length
// pixels long in x and in y.
std::vector<kovarn::Segment> make_segments(int length) {
  std::mt19937 random(2024);
  auto in = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  std::vector<kovarn::Segment> segments;
  segments.reserve(segment_count);
  for (int i = 0; i < segment_count; ++i) {
    const int x1 = in(41, 600), y1 = in(1, 243);
    const int x2 = std::clamp(x1 + in(-length, length), 41, 600);
    const int y2 = std::clamp(y1 + in(-length, length), 1, 243);
    segments.push_back({double(x1), double(y1), double(x2), double(y2), in(0, 15)});
  }
  return segments;
}

// The drawing file of those segments, written once per length into the temporary folder.
std::string drawing_file(int length, const std::vector<kovarn::Segment>& segments) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("kovarn-drawing-bench-" + std::to_string(length) + ".gfx");
  std::ofstream out(path, std::ios::binary);
  for (const kovarn::Segment& s : segments) {
    out << kovarn::format_segment_record(s.x1, s.y1, s.x2, s.y2, double(s.colour))
        << kovarn::line_end;
  }
  return path.string();
}

void set_rate(benchmark::State& state) {
  state.counters["segments"] = benchmark::Counter(
      double(segment_count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawSegmentFile(benchmark::State& state) {
  const int length = int(state.range(0));
  const std::string path = drawing_file(length, make_segments(length));
  kovarn::ScriptedHost host;
  kovarn::Console console(host);
  for (auto _ : state) {
    std::optional<kovarn::ScriptFile> file = kovarn::ScriptFile::open(path);
    if (!file) {
      state.SkipWithError("cannot open the drawing file");
      break;
    }
    kovarn::draw_segment_file(*file, console);
    benchmark::DoNotOptimize(console.screen().pixel(300, 120));
  }
  set_rate(state);
  std::filesystem::remove(path);
}

void BM_DrawParsedSegments(benchmark::State& state) {
  const std::vector<kovarn::Segment> segments = make_segments(int(state.range(0)));
  kovarn::ScriptedHost host;
  kovarn::Console console(host);
  for (auto _ : state) {
    for (const kovarn::Segment& s : segments) {
      console.draw_line(s.x1, s.y1, s.x2, s.y2, s.colour);
    }
    benchmark::DoNotOptimize(console.screen().pixel(300, 120));
  }
  set_rate(state);
}

// The field read alone over the same file: what reading records costs before parsing.
void BM_ReadSegmentRecords(benchmark::State& state) {
  const std::string path = drawing_file(64, make_segments(64));
  for (auto _ : state) {
    std::optional<kovarn::ScriptFile> file = kovarn::ScriptFile::open(path);
    if (!file) {
      state.SkipWithError("cannot open the drawing file");
      break;
    }
    while (!file->at_end()) {
      std::optional<std::string> record = kovarn::read_field(*file);
      if (!record) break;
      benchmark::DoNotOptimize(record->data());
    }
  }
  set_rate(state);
  std::filesystem::remove(path);
}

void BM_ParseSegmentRecords(benchmark::State& state) {
  std::vector<std::string> records;
  for (const kovarn::Segment& s : make_segments(64)) {
    records.push_back(kovarn::format_segment_record(s.x1, s.y1, s.x2, s.y2, double(s.colour)));
  }
  for (auto _ : state) {
    for (const std::string& record : records) {
      benchmark::DoNotOptimize(kovarn::parse_segment_record(record));
    }
  }
  set_rate(state);
}

BENCHMARK(BM_DrawSegmentFile)->Arg(8)->Arg(64)->Arg(560)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawParsedSegments)->Arg(8)->Arg(64)->Arg(560)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSegmentRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSegmentRecords)->Unit(benchmark::kMillisecond);

}  // namespace
