#!/usr/bin/env bash
# kovarn-author lsp as an editor meets it (lsp_bench.py), beside kovarn-author check on the same
# game in the same run: a generated game of 10,000 rooms with a 1,000-block act.vor
# (make_big_game.py), kept in a folder on disk under the build tree, and the sample game.
# Targets: on the large game the edited file's diagnostics within 50 ms of a change (95th
# percentile over 200 edits), the whole-game findings within 2 s of the last edit, the first
# diagnostics within 1 s of starting, the server under 200 MB; on the sample game, within 10 ms.
# Usage: benchmarks/author_lsp_bench.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?usage: author_lsp_bench.sh BUILD_DIR}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
author="$build/apps/kovarn-author"
cmake --build "$build" --target kovarn-author >/dev/null
work="$(mktemp -d "$build/author_lsp_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
python3 "$here/make_big_game.py" "$work/big" 10000 1000 >/dev/null
cp -r "$here/../games/lighthouse" "$work/lighthouse"

# "SECONDS PEAK_KB" of one whole run of check.
timed() {
  { /usr/bin/time -f '%e %M' "$@" >/dev/null 2>"$work/err" || true; }
  tail -1 "$work/err"
}

for game in big:r00017 lighthouse:yard; do
  folder="$work/${game%%:*}"
  read -r seconds kb < <(timed "$author" check --no-explore "$folder")
  read -r search_seconds search_kb < <(timed "$author" check "$folder")
  echo "${game%%:*}: check --no-explore ${seconds} s ${kb} KB; check ${search_seconds} s ${search_kb} KB"
  echo "${game%%:*}: lsp $(python3 "$here/lsp_bench.py" "$author" "$folder" "${game##*:}" 200)"
done
