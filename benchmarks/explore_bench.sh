#!/usr/bin/env bash
# Whole runs of kovarn-author explore and check on the sample game, copied into a folder on disk
# under the build tree, beside the floor: a plain breadth-first search over a hash set of keys
# (benchmarks/explore_floor.cpp) with the same number of states, keys of the same size and as
# many moves a state as explore's own whole search, run on the same machine in the same run.
#  (a) one core: states per second of explore with one game context (stopped at 500,000 states)
#      beside the floor's; target at least 150,000 states per second per core;
#  (b) the sample game's whole search (all 2,244,144 states, no depth) on 4 cores: target under
#      10 s; efficiency at 4 threads (states per second on 4 against 4 times that on one):
#      target at least 75%; and the bytes of peak memory per stored state: target at most 256;
#  (c) check on the sample game at its default budget: target within a second.
# The machine may be shared: run it more than once and quote the medians.
# Usage: benchmarks/explore_bench.sh BUILD_DIR [a|b|c]...
set -euo pipefail
build="$(cd "${1:?usage: explore_bench.sh BUILD_DIR [a|b|c]...}" && pwd)"
shift
parts="${*:-a b c}"
author="$build/apps/kovarn-author"
floor="$build/benchmarks/explore_floor"
if ! cmake --build "$build" --target kovarn-author explore_floor >/dev/null 2>&1; then
  echo "cannot build kovarn-author and explore_floor in $build" >&2
  exit 1
fi
work="$(mktemp -d "$build/explore_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$0")/../games/lighthouse" "$work/lighthouse"

# field NAME: the number NAME of the JSON summary in $work/out.
field() {
  grep -o "\"$1\": [0-9.]*" "$work/out" | tail -1 | grep -o '[0-9.]*$'
}

# run ARGS...: one search as JSON into $work/out; prints "SECONDS PEAK_KB".
run() {
  { /usr/bin/time -f '%e %M' "$author" explore --json "$@" "$work/lighthouse" >"$work/out"; } \
    2>&1 | tail -1
}

rate() {
  awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'
}

one_core_rate=""
for part in $parts; do
  case "$part" in
    a)
      run --threads 1 --states 500000 >/dev/null
      states="$(field states)"
      seconds="$(field seconds)"
      one_core_rate="$(rate "$states" "$seconds")"
      run --threads 4 >/dev/null  # the whole search, for the floor's sizes
      all="$(field states)"
      key="$(awk -v b="$(field key_bytes)" -v n="$all" 'BEGIN { printf "%.0f", b / n }')"
      moves="$(awk -v m="$(field moves)" -v n="$all" 'BEGIN { printf "%.2f", m / n }')"
      echo "(a) one core: $states states in $seconds s: $one_core_rate states/s" \
           "(target at least 150000)"
      echo "    floor, $all states, $key-byte keys, $moves moves a state:" \
           "$("$floor" "$all" "$key" "$moves")"
      ;;
    b)
      read -r wall kb < <(run --threads 4)
      states="$(field states)"
      seconds="$(field seconds)"
      echo "(b) 4 cores, whole search: $states states in $seconds s ($wall s wall)," \
           "peak $((kb / 1024)) MB, $((kb * 1024 / states)) bytes a state" \
           "(targets under 10 s, at most 256 bytes)"
      if [ -n "$one_core_rate" ]; then
        four="$(rate "$states" "$seconds")"
        echo "    $four states/s on 4 cores:" \
             "$(awk -v f="$four" -v o="$one_core_rate" 'BEGIN { printf "%.0f", 100 * f / (4 * o) }')%" \
             "of 4 times one core (target at least 75%)"
      fi
      ;;
    c)
      seconds="$( { /usr/bin/time -f '%e' "$author" check "$work/lighthouse" >"$work/out"; } 2>&1 | tail -1)"
      echo "(c) check at its default budget: $seconds s ($(tail -1 "$work/out" | grep -o 'explored.*'))" \
           "(target within 1 s)"
      ;;
    *)
      echo "unknown part $part" >&2
      exit 2
      ;;
  esac
done
