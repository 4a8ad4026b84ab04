#!/usr/bin/env bash
# Set-up for kovarn on a Debian machine, in one command:
#   ./dev.sh play   installs what is missing, builds, and starts kovarn on the sample game
#   ./dev.sh test   installs what is missing, builds with warnings as errors, runs every group of
#                   tests (unit, end to end, window, web: the browser tests of the web front end)
#                   whatever the others did, then sums them up; fails when any test failed
#   ./dev.sh test --quick   the unit tests alone
#   ./dev.sh install [PREFIX]  installs the programs, manual pages, sample game and web front end
#                   under PREFIX (default ~/.local)
#   ./dev.sh web    builds the web front end and publishes the sample game into build/web/lighthouse
#   ./dev.sh asan   the same tests in a build with AddressSanitizer and UBSan
#   ./dev.sh bench  builds and runs the benchmarks
#   ./dev.sh vscode   packages the VS Code extension (editors/vscode) as build/vscode/kovarn-*.vsix
#   ./dev.sh package  builds the Debian package build/package/kovarn_VERSION_amd64.deb, the web
#                     front end (the web build) included
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

packages=(build-essential cmake pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libpng-dev zlib1g-dev libx11-dev unifont xvfb xdotool imagemagick
          x11-apps x11-utils xauth openbox libcli11-dev libgraphviz-dev libre2-dev librsvg2-dev
          libzip-dev file
          libcpp-httplib-dev
          libxml2-dev
          nlohmann-json3-dev
          neovim)

# The web front end: emscripten (with Debian's node modules for its tools; acorn also makes the
# page's modules into its script), node and npm for the browser tests, which drive Debian's
# Chromium and Firefox ESR.
web_packages=(emscripten node-acorn chromium firefox-esr)

install_missing() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The web packages, and node and npm unless the machine has them (from Debian or elsewhere).
install_web() {
  local extra=("${web_packages[@]}")
  command -v node >/dev/null || extra+=(nodejs)
  command -v npm >/dev/null || extra+=(npm)
  install_missing "${extra[@]}"
}

# puppeteer-core for the browser tests, from the npm registry; it uses the system's Chromium and
# Firefox ESR.
install_test_modules() {
  if [ ! -d tests/web/node_modules/puppeteer-core ] ||
     [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
  fi
}

# The VS Code extension's modules from the npm registry (its client library, and for its grammar
# test vscode-textmate and vscode-oniguruma, as VS Code uses them; vsce to package it).
install_editor_modules() {
  local extra=()
  command -v node >/dev/null || extra+=(nodejs)
  command -v npm >/dev/null || extra+=(npm)
  install_missing "${extra[@]}"
  if [ ! -d editors/vscode/node_modules/vscode-textmate ] ||
     [ editors/vscode/package-lock.json -nt editors/vscode/node_modules/.package-lock.json ]; then
    (cd editors/vscode && npm ci --no-audit --no-fund)
  fi
}

jobs=${KOVARN_JOBS:-$(nproc 2>/dev/null || echo 2)}

build() {  # build PRESET [TARGET...]
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"}
}

# The groups of tests, each a function group_NAME that builds what it needs and runs its tests,
# its status that of the group. Every test carries the label of its group (tests/CMakeLists.txt).
native_built=""
build_native() {  # the ci build, made once for every group that needs it
  if [ -z "$native_built" ]; then
    native_built=ok
    { install_missing && install_editor_modules && build ci; } || native_built=failed
  fi
  [ "$native_built" = ok ]
}
ctest_group() {  # ctest_group LABEL: the native tests of one group
  ctest --preset ci -j "$jobs" -L "^$1\$"
}
group_unit() { build_native && ctest_group unit; }
group_e2e() { build_native && ctest_group e2e; }
group_window() { build_native && ctest_group window; }
# The web front end, and its browser tests against the native build's programs.
group_web() {
  build_native && install_web && install_test_modules && build web && ctest --preset web -j "$jobs"
}

# The names of the tests a ctest run's output lists as failed.
failed_tests() {  # failed_tests LOG
  sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$1"
}

# run_groups GROUP...: runs each group in turn, whatever the ones before did, then prints each
# group's result with the names of its failed tests; fails when any group failed.
run_groups() {
  local logs group status failed=0
  logs=$(mktemp -d)
  local -A statuses=()
  for group in "$@"; do
    echo "=== $group tests"
    status=0
    "group_$group" > >(tee "$logs/$group.log") 2>&1 || status=$?
    wait $!  # for tee to write the last of the log
    statuses[$group]=$status
  done
  echo
  echo "Summary of the tests:"
  for group in "$@"; do
    local log="$logs/$group.log" count names
    count=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
    names=$(failed_tests "$log")
    if [ "${statuses[$group]}" -eq 0 ]; then
      printf '  %-7s passed%s\n' "$group" "${count:+: $count}"
    else
      failed=1
      if [ -n "$names" ]; then
        printf '  %-7s FAILED: %s\n' "$group" "$count"
        sed 's/^/            /' <<<"$names"
      else
        printf '  %-7s FAILED (status %s) before its tests could run: see its log above\n' \
          "$group" "${statuses[$group]}"
      fi
    fi
  done
  rm -rf "$logs"
  return "$failed"
}

# Installs the programs, their manual pages, the desktop entries, the sample game and the web
# front end (so that the installed kovarn-author publish works) under a prefix.
install_under() {  # install_under PREFIX
  local prefix=$1
  install_missing
  install_web
  build web
  build package
  cmake --install build/package --prefix "$prefix"
  echo
  echo "Installed kovarn, kovarn-gfx, kovarn-run and kovarn-author into $prefix/bin, their manual"
  echo "pages into $prefix/share/man and the sample game and web front end into $prefix/share/kovarn."
  case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *)
      echo "$prefix/bin is not on your PATH: add it, for example with this line in ~/.profile:"
      echo "  export PATH=\"$prefix/bin:\$PATH\""
      ;;
  esac
}

# Sourced (by the test of the group runner), this file only defines its functions.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

case "${1:-}" in
  play)
    install_missing
    build release kovarn kovarn-gfx kovarn-run kovarn-author
    play_dir=build/play
    mkdir -p "$play_dir"
    cp -r games/. "$play_dir"/
    rm -f "$play_dir/CMakeLists.txt"
    echo
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display to open kovarn's window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
      echo "Without a window, kovarn-run plays from standard input (see README.md):" >&2
      echo "  cd $play_dir && printf 'lighthouse\\r\\r\\r\\rlook\\rquit\\r' | ../release/apps/kovarn-run" >&2
      exit 1
    fi
    echo "Starting kovarn in $play_dir. At the prompt type the name of the game: lighthouse"
    cd "$play_dir" && exec ../release/apps/kovarn
    ;;
  test)
    case "${2:-}" in
      "") run_groups unit e2e window web ;;
      --quick) run_groups unit ;;
      *)
        echo "usage: ./dev.sh test [--quick]" >&2
        exit 2
        ;;
    esac
    ;;
  install)
    prefix=${2:-$HOME/.local}
    install_under "$(realpath -m "$prefix")"
    ;;
  web)
    install_web
    build web
    build release kovarn-author
    rm -rf build/web/lighthouse
    build/release/apps/kovarn-author publish --editor --frontend build/web/frontend \
      games/lighthouse build/web/lighthouse
    echo
    echo "The sample game is published in build/web/lighthouse. To play it, serve the folder:"
    echo "  cd build/web/lighthouse && python3 -m http.server 8000"
    echo "and open http://localhost:8000/ (the drawing editor: http://localhost:8000/editor.html)."
    ;;
  asan)
    install_missing
    build asan
    ctest --preset asan -j "$jobs"
    ;;
  bench)
    install_missing
    build bench
    benchmarks/run.sh build/bench
    ;;
  vscode)
    install_editor_modules
    mkdir -p build/vscode
    (cd editors/vscode && npx vsce package --allow-missing-repository --skip-license \
      -o ../../build/vscode/)
    ls build/vscode/kovarn-*.vsix
    ;;
  package)
    install_missing
    install_web
    build web
    build package
    cpack --preset package
    ls build/package/kovarn_*.deb
    ;;
  *)
    echo "usage: ./dev.sh play|test [--quick]|install [PREFIX]|web|asan|bench|package|vscode" >&2
    exit 2
    ;;
esac
