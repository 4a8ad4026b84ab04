#!/usr/bin/env bash
# Set-up for kovarn on a Debian machine, in one command:
#   ./dev.sh play   installs what is missing, builds, and starts kovarn on the sample game
#   ./dev.sh test   installs what is missing, builds with warnings as errors, runs every test
#                   (the browser tests of the web front end too)
#   ./dev.sh web    builds the web front end and publishes the sample game into build/web/lighthouse
#   ./dev.sh asan   the same tests in a build with AddressSanitizer and UBSan
#   ./dev.sh bench  builds and runs the benchmarks
#   ./dev.sh package  builds the Debian package build/package/kovarn_VERSION_amd64.deb, the web
#                     front end (the web build) included
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libpng-dev zlib1g-dev libx11-dev unifont xvfb xdotool imagemagick
          x11-apps x11-utils xauth openbox libcli11-dev libgraphviz-dev libre2-dev librsvg2-dev
          libzip-dev file
          libcpp-httplib-dev)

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

jobs=${KOVARN_JOBS:-$(nproc 2>/dev/null || echo 2)}

build() {  # build PRESET [TARGET...]
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"}
}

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
    install_missing
    build ci
    ctest --preset ci -j "$jobs"
    # The web front end, and its browser tests against the native build's programs.
    install_web
    install_test_modules
    build web
    ctest --preset web -j "$jobs"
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
  package)
    install_missing
    install_web
    build web
    build package
    cpack --preset package
    ls build/package/kovarn_*.deb
    ;;
  *)
    echo "usage: ./dev.sh play|test|web|asan|bench|package" >&2
    exit 2
    ;;
esac
