#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark executables built in BUILD_DIR/benchmarks, then
# every benchmarks/*_bench.sh script (whole-run timings) with BUILD_DIR as its argument.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: benchmarks/run.sh BUILD_DIR}" && pwd)"
for exe in "$build"/benchmarks/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe"
done
for script in "$here"/*_bench.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  bash "$script" "$build"
done
