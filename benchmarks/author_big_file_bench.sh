#!/usr/bin/env bash
# Peak memory and time of kovarn-author check and map on a game with one 200 MB room file (made
# with truncate), kept in a folder on disk under the build tree. Neither reads a file over the
# 16 MB limit, so the peak stays that of a small game: the target is under 64 MB. Given a second
# kovarn-author (an older build), it runs on the same game in the same run, beside this one.
# Usage: benchmarks/author_big_file_bench.sh BUILD_DIR [REFERENCE_KOVARN_AUTHOR]
set -euo pipefail
build="$(cd "${1:?usage: author_big_file_bench.sh BUILD_DIR [REFERENCE_KOVARN_AUTHOR]}" && pwd)"
reference="${2:-}"
author="$build/apps/kovarn-author"
here="$(cd "$(dirname "$0")" && pwd)"
if ! cmake --build "$build" --target kovarn-author >/dev/null 2>&1; then
  echo "cannot build kovarn-author in $build" >&2
  exit 1
fi
work="$(mktemp -d "$build/author_big_file.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -r "$here/../tests/games/author_cove/cove" "$work/cove"
printf '[KOVARN ROOM]\r\n' > "$work/cove/rooms/big.rm"
truncate -s 200M "$work/cove/rooms/big.rm"

# peak PROGRAM ARGS...: "SECONDS PEAK_KB" of one run (it reports findings: its status is not 0).
peak() {
  { /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null || true; } | tail -1
}

status=0
printf '%-8s %-22s %s\n' command "seconds, peak KB" "${reference:+reference seconds, peak KB}"
for command in check map; do
  read -r seconds kb < <(peak "$author" "$command" "$work/cove")
  old=""
  [ -n "$reference" ] && old=$(peak "$reference" "$command" "$work/cove")
  printf '%-8s %-22s %s\n' "$command" "$seconds $kb" "$old"
  if [ "$kb" -ge 65536 ]; then
    echo "$command took $kb KB at its peak, the target is under 64 MB" >&2
    status=1
  fi
done
exit $status
