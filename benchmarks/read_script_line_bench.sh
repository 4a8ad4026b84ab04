#!/usr/bin/env bash
# Throughput of read_script_line over a 100 MB file of game text with CR LF line ends, side by
# side with wc -l on the same file (best of five runs each, the file already in the page
# cache). The target: at least a quarter of wc -l's throughput.
# Usage: benchmarks/read_script_line_bench.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="$(cd "${1:?usage: read_script_line_bench.sh BUILD_DIR}" && pwd)"
rounds=5

work="$(mktemp -d /tmp/read_script_line.XXXXXX)"
trap 'rm -rf "$work"' EXIT

if ! cmake --build "$build" --target kovarn_files >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
"${CXX:-c++}" -std=c++20 -O2 -I"$repo/src" "$here/read_script_line_driver.cpp" \
  "$build/src/files/libkovarn_files.a" -o "$work/driver"

# Typical game text: room descriptions, directives, action blocks, comments, segment records.
awk 'BEGIN {
  n = split("You stand in a low cave. Water drips from the ceiling into a dark pool.|" \
            "# the door only opens once the key has been found|" \
            "@OPEN DOOR|SAY The door creaks open and a cold wind blows through.|" \
            "GOTO hall|300 120 041 001 015|[ACTION]|" \
            "A narrow passage leads north; to the south you hear the sea.|" \
            "ITEM key|You pick up a small rusty key.|", lines, "|")
  total = 0
  while (total < 100000000) {
    for (i = 1; i <= n; i++) { printf "%s\r\n", lines[i]; total += length(lines[i]) + 2 }
  }
}' > "$work/game.txt"
size=$(stat -c %s "$work/game.txt")
cat "$work/game.txt" > /dev/null  # into the page cache

# Seconds of the fastest of $rounds runs of a command.
best_of() {
  local best="" start end
  for _ in $(seq $rounds); do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}
wc_seconds=$(best_of wc -l "$work/game.txt")
read -r _ lines _ bytes _ seconds _ _ < <("$work/driver" "$work/game.txt" $rounds)

awk -v size="$size" -v lines="$lines" -v bytes="$bytes" -v wc="$wc_seconds" -v ours="$seconds" 'BEGIN {
  printf "file: %d bytes, %d script lines (%d bytes of line text)\n", size, lines, bytes
  printf "wc -l:            %8.4f s %8.1f MB/s\n", wc, size / 1e6 / wc
  printf "read_script_line: %8.4f s %8.1f MB/s\n", ours, size / 1e6 / ours
  printf "ratio to wc -l: %.2f (target: at least 0.25)\n", wc / ours
}'
