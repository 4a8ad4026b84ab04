#!/usr/bin/env bash
# Whole runs of kovarn-author explore on the sample game, copied into a folder on disk under the
# build tree:
#  (a) states per second on one core: the search to depth 40 with one game context; target at
#      least 50,000 states per second;
#  (b) the sample game's search complete to its default depth (40) on 4 cores; target under 10 s;
#  (c) memory bounded by the state budget: peak memory of searches stopped at 100,000, 400,000
#      and 1,600,000 states (depth 200), which must grow with the budget, not beyond it (a few
#      hundred bytes a state).
# Usage: benchmarks/explore_bench.sh BUILD_DIR [a|b|c]...
set -euo pipefail
build="$(cd "${1:?usage: explore_bench.sh BUILD_DIR [a|b|c]...}" && pwd)"
shift
parts="${*:-a b c}"
author="$build/apps/kovarn-author"
if ! cmake --build "$build" --target kovarn-author >/dev/null 2>&1; then
  echo "cannot build kovarn-author in $build" >&2
  exit 1
fi
work="$(mktemp -d "$build/explore_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$0")/../games/lighthouse" "$work/lighthouse"

# run ARGS...: prints "SECONDS PEAK_KB STATES" of one search.
run() {
  local out
  out="$( { /usr/bin/time -f '%e %M' "$author" explore "$@" "$work/lighthouse" >"$work/out" ; } 2>&1 | tail -1)"
  local states
  states="$(grep -o 'explored [0-9,]* states' "$work/out" | tr -dc '0-9')"
  echo "$out $states"
}

for part in $parts; do
  case "$part" in
    a)
      read -r seconds kb states < <(run --threads 1 --depth 40)
      echo "(a) one core, depth 40: $states states in $seconds s:" \
           "$(awk -v n="$states" -v s="$seconds" 'BEGIN { printf "%.0f", n / s }') states/s" \
           "(target at least 50000)"
      ;;
    b)
      read -r seconds kb states < <(run --threads 4 --depth 40)
      echo "(b) 4 cores, depth 40 complete: $states states in $seconds s, peak $((kb / 1024)) MB" \
           "(target under 10 s)"
      ;;
    c)
      for budget in 100000 400000 1600000; do
        read -r seconds kb states < <(run --threads 4 --depth 200 --states "$budget")
        echo "(c) budget $budget states: $states states, peak $((kb / 1024)) MB," \
             "$(( kb * 1024 / states )) bytes a state"
      done
      ;;
    *)
      echo "unknown part $part" >&2
      exit 2
      ;;
  esac
done
