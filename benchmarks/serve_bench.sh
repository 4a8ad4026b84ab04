#!/usr/bin/env bash
# kovarn-author serve's targets (serve_bench.mjs) against the programs of BUILD_DIR; skipped
# when the web front end has not been built (./dev.sh web) or the browser tests' modules are
# missing (./dev.sh test installs them).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: serve_bench.sh BUILD_DIR}" && pwd)"
if [ ! -f "$here/../build/web/frontend/live-bar.js" ] ||
   [ ! -d "$here/../tests/web/node_modules/puppeteer-core" ] ||
   [ ! -x "$build/apps/kovarn-author" ] ||
   [ ! -x "$build/apps/kovarn-run" ]; then
  echo "skipped: build the web front end with ./dev.sh web (and ./dev.sh test for puppeteer-core)"
  exit 0
fi
NODE_PATH="$here/../tests/web/node_modules" node "$here/serve_bench.mjs" "$build"
