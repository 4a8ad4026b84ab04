# Shell helpers for the real-window tests (source this file): the scratch folder and clean-up
# of a test script, a private Xvfb display with or without a window manager, finding a program's
# window and where it is, counting white pixels in a screenshot, and closing a window as a window
# manager's close button does.

# Begins a test script: a scratch folder `work`, `fail MESSAGE` (printed after PREFIX) and a
# clean-up on exit that ends the program in `program_pid` and Xvfb and removes `work`.
x11_begin() {
  x11_prefix=$1
  work=$(mktemp -d)
  xvfb_pid=""
  wm_pid=""
  program_pid=""
  trap x11_cleanup EXIT
}

x11_cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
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

# Starts Xvfb on a free display (it picks the number and writes it to fd 3) with a screen of
# SIZE (1280x1024 unless given, so a whole factor of 2 fits), and exports DISPLAY; sets xvfb_pid.
x11_start_display() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts the window manager openbox on the display and waits until it manages the screen; sets
# wm_pid.
x11_start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Gives WINDOW the keyboard: through the window manager when one runs (it may keep the focus
# from a window that opens after another), directly otherwise.
x11_focus_window() {
  if [ -n "$wm_pid" ]; then
    xdotool windowactivate --sync "$1" || fail "cannot activate window $1"
  else
    xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
  fi
}

# Presses KEY in WINDOW when the program may end on it: the release goes to the X server itself,
# so that the key is not left held down (and repeating into the next window to open) once the
# window is gone.
x11_press_last_key() {
  xdotool keydown --window "$1" "$2" 2>/dev/null || true
  xdotool keyup "$2" 2>/dev/null || true
  x11_release_keys
}

# Releases, in the X server itself, every key the window tests press, so that none is held down
# when the next program opens its window on the display.
x11_release_keys() {
  xdotool keyup Return space Escape Shift_L Control_L Alt_L 2>/dev/null || true
}

# Sets X, Y (the top left of the window's inside on the screen), WIDTH and HEIGHT of WINDOW.
x11_window_geometry() {
  local info
  info=$(xwininfo -id "$1") || fail "no window $1"
  X=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  WIDTH=$(awk '/Width:/ {print $2}' <<<"$info")
  HEIGHT=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Prints the window of process PID titled TITLE, or TITLE followed by " - " and more (as
# kovarn-gfx's title goes on with the cursor's place). SDL may replace its first window while it
# sets up the renderer, so a window counts as found once the same one is seen twice, 0.5 s apart.
x11_find_window() {
  local pid=$1 title=$2 seen="" window=""
  for _ in $(seq 40); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "$title ended at once"
    seen=$(xdotool search --onlyvisible --pid "$pid" --name "^$title( - .*)?\$" 2>/dev/null |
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
