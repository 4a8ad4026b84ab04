# Shell helpers for the real-window tests (source this file): the scratch folder and clean-up
# of a test script, a private Xvfb display, finding a program's window, counting white pixels in
# a screenshot, and closing a window as a window manager's close button does.

# Begins a test script: a scratch folder `work`, `fail MESSAGE` (printed after PREFIX) and a
# clean-up on exit that ends the program in `program_pid` and Xvfb and removes `work`.
x11_begin() {
  x11_prefix=$1
  work=$(mktemp -d)
  xvfb_pid=""
  program_pid=""
  trap x11_cleanup EXIT
}

x11_cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "$x11_prefix: $*" >&2
  exit 1
}

# Fails unless every named tool is installed.
x11_require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (./dev.sh installs it)"
  done
}

# Starts Xvfb on a free display (it picks the number and writes it to fd 3) with a 1280 x 1024
# screen, so a whole factor of 2 fits, and exports DISPLAY; sets xvfb_pid.
x11_start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Prints the window titled TITLE of process PID. SDL may replace its first window while it sets
# up the renderer, so a window counts as found once the same one is seen twice, 0.5 s apart.
x11_find_window() {
  local pid=$1 title=$2 seen="" window=""
  for _ in $(seq 40); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "$title ended at once"
    seen=$(xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null |
      tail -n1 || true)
    if [ -n "$seen" ] && [ "$seen" = "$window" ]; then
      echo "$window"
      return 0
    fi
    window=$seen
  done
  fail "no $title window after 20 s"
}

# The number of pure white pixels in the rectangle W x H at (X, Y) of an image.
x11_white_pixels() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -alpha off -fill black +opaque '#FFFFFF' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Sends WINDOW the WM_DELETE_WINDOW message a window manager sends when its close button is
# pressed (Xvfb runs no window manager).
x11_close_window() {
  local here
  here="$(dirname "${BASH_SOURCE[0]}")"
  if [ ! -x "$work/console_close_window" ]; then
    cc -O -o "$work/console_close_window" "$here/console_close_window.c" -lX11 ||
      fail "cannot build the window-closing helper (libx11-dev)"
  fi
  "$work/console_close_window" "$1" || fail "cannot close window $1"
}
