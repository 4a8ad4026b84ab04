// Times read_script_line over one file: reads it to the end a few times and prints the best
// throughput as "lines N bytes N seconds S MB/s X" for read_script_line_bench.sh.
#include <chrono>
#include <cstdio>
#include <string>

#include "files/script_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_script_line_driver FILE ROUNDS\n");
    return 2;
  }
  const int rounds = std::stoi(argv[2]);
  double best = 0;
  long lines = 0;
  long bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<kovarn::ScriptFile> file = kovarn::ScriptFile::open(argv[1]);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", argv[1]);
      return 1;
    }
    lines = 0;
    bytes = 0;
    // As the interpreter's block and section searches read: one string reused for every line.
    std::string line;
    while (kovarn::read_script_line(*file, line)) {
      ++lines;
      bytes += static_cast<long>(line.size());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (round == 0 || seconds < best) best = seconds;
  }
  std::printf("lines %ld bytes %ld seconds %.4f MB/s %.1f\n", lines, bytes, best,
              static_cast<double>(bytes) / 1e6 / best);
  return 0;
}
