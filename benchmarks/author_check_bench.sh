#!/usr/bin/env bash
# Whole runs of kovarn-author check on generated games kept in a folder on disk under the build
# tree: 10,000 and 40,000 rooms with a 1,000-block act.vor (make_big_game.py), and 5,000 and
# 10,000 rooms with a few mistakes in every room that make check look names up across the game
# (rooms, items and timer labels in another letter case, labels one letter from act.vor's).
# Each is timed for this build and for a reference build of an older commit (by default 1e6a4b6,
# whose check compared every room's labels with every act.vor label), in the same run, and the
# two lists of findings are compared. The target: check grows linearly with the game, so the
# 40,000-room game takes about four times as long as the 10,000-room one.
# "--no-explore" times the checks alone; the plain run adds the short search over the game's
# states, which has its own budget.
# Usage: benchmarks/author_check_bench.sh BUILD_DIR [REFERENCE_COMMIT]
# The reference is built once in BUILD_DIR/check_reference-COMMIT-TYPE and kept for later runs.
set -euo pipefail
build="$(cd "${1:?usage: author_check_bench.sh BUILD_DIR [REFERENCE_COMMIT]}" && pwd)"
reference_commit="${2:-1e6a4b6}"
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
author="$build/apps/kovarn-author"
if ! cmake --build "$build" --target kovarn-author >/dev/null 2>&1; then
  echo "cannot build kovarn-author in $build" >&2
  exit 1
fi

# The reference: the older commit's sources, built as BUILD_DIR is (its build type), without
# tests.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
reference_dir="$build/check_reference-$reference_commit-${build_type:-default}"
reference="$reference_dir/build/apps/kovarn-author"
if [ ! -x "$reference" ]; then
  echo "building the reference kovarn-author of $reference_commit in $reference_dir ..."
  rm -rf "$reference_dir"
  mkdir -p "$reference_dir/source"
  git -C "$repo" archive "$reference_commit" | tar -x -C "$reference_dir/source"
  cmake -S "$reference_dir/source" -B "$reference_dir/build" -DCMAKE_BUILD_TYPE="$build_type" \
    -DKOVARN_TESTS=OFF >"$reference_dir/build.log" 2>&1 &&
    cmake --build "$reference_dir/build" --target kovarn-author -j4 >>"$reference_dir/build.log" 2>&1 ||
    { echo "cannot build the reference: see $reference_dir/build.log" >&2; exit 1; }
fi

work="$(mktemp -d "$build/author_check_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# timed PROGRAM ARGS...: "SECONDS PEAK_KB" of one run, its findings in $work/out (check exits 1
# when it finds an error, which is no failure here).
timed() {
  { /usr/bin/time -f '%e %M' "$@" >"$work/out" 2>"$work/err" || true; }
  tail -1 "$work/err"
}

status=0
printf '%-26s %-7s %-22s %-22s %s\n' game rooms "this build: s, peak KB" \
  "reference: s, peak KB" "findings"

# run SHAPE ROOMS MODE: one game, timed with both builds.
run() {
  local shape="$1" rooms="$2" mode="$3" game="$work/$1$2"
  [ -d "$game" ] || python3 "$here/make_big_game.py" "$game" "$rooms" 1000 \
    $([ "$shape" = faults ] && echo --faults) >/dev/null
  read -r seconds kb < <(timed "$author" check $mode "$game")
  # The search inside check finds what its budget allows: only the checks' findings, without
  # the summary line, are compared.
  sed '$d' "$work/out" >"$work/new"
  read -r old_seconds old_kb < <(timed "$reference" check $mode "$game")
  sed '$d' "$work/out" >"$work/old"
  local same="-"
  if [ -n "$mode" ]; then
    if cmp -s "$work/new" "$work/old"; then
      same="the same $(wc -l <"$work/new") lines"
    else
      same="DIFFERENT"
      status=1
      diff "$work/old" "$work/new" | head -20 >&2
    fi
  fi
  printf '%-26s %-7s %-22s %-22s %s\n' "$shape ${mode:-(with the search)}" "$rooms" \
    "$seconds $kb" "$old_seconds $old_kb" "$same"
}

for rooms in 10000 40000; do
  run plain "$rooms" --no-explore
  run plain "$rooms" ""
  rm -rf "$work/plain$rooms"
done
# The reference takes minutes on the larger games with mistakes in every room.
for rooms in 5000 10000; do
  run faults "$rooms" --no-explore
  rm -rf "$work/faults$rooms"
done
exit $status
