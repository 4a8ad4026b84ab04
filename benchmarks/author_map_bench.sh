#!/usr/bin/env bash
# Whole runs of kovarn-author map (DOT to /dev/null) and check on games of 5,000, 10,000, 20,000
# and 40,000 rooms in a ring (each room a GOTO to the next, the last back to the first), kept in
# a folder on disk under the build tree. map must take time linear in the rooms and ways: the
# 40,000-room ring under 2 s. Given a second kovarn-author (an older build), its map is timed on
# the same games in the same run, beside this one.
# Usage: benchmarks/author_map_bench.sh BUILD_DIR [REFERENCE_KOVARN_AUTHOR]
set -euo pipefail
build="$(cd "${1:?usage: author_map_bench.sh BUILD_DIR [REFERENCE_KOVARN_AUTHOR]}" && pwd)"
reference="${2:-}"
author="$build/apps/kovarn-author"
if ! cmake --build "$build" --target kovarn-author >/dev/null 2>&1; then
  echo "cannot build kovarn-author in $build" >&2
  exit 1
fi
work="$(mktemp -d "$build/author_map.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# ring ROOMS: a game folder ring_ROOMS under the work folder.
ring() {
  python3 - "$work/ring_$1" "$1" <<'PY'
import os, sys
game, rooms = sys.argv[1], int(sys.argv[2])
os.makedirs(game + "/rooms")
with open(game + "/int.vor", "wb") as f:
    f.write(b"[KOVARN]\r\nRing\r\nr0\r\n\r\n10\r\n")
open(game + "/act.vor", "wb").close()
for i in range(rooms):
    with open("%s/rooms/r%d.rm" % (game, i), "wb") as f:
        f.write(b"[KOVARN ROOM]\r\nRoom %d\r\n&DESC\r\nA room of the ring.\r\n%%H\r\n"
                b"[ACTION]\r\n@NEXT\r\nGOTO r%d\r\nEND\r\n" % (i, (i + 1) % rooms))
PY
}

# seconds PROGRAM ARGS...: the wall time of one run, its output dropped.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

printf '%-7s %-10s %-10s %s\n' rooms "map (s)" "check (s)" "${reference:+reference map (s)}"
for rooms in 5000 10000 20000 40000; do
  ring "$rooms"
  game="$work/ring_$rooms"
  map=$(seconds "$author" map "$game")
  check=$(seconds "$author" check "$game")
  old=""
  [ -n "$reference" ] && old=$(seconds "$reference" map "$game")
  printf '%-7s %-10s %-10s %s\n' "$rooms" "$map" "$check" "$old"
  if [ "$rooms" -eq 40000 ] && awk -v s="$map" 'BEGIN { exit !(s >= 2) }'; then
    echo "map of the 40,000-room ring took ${map} s, the target is under 2 s" >&2
    exit 1
  fi
  rm -rf "$game"
done
