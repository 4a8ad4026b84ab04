#!/usr/bin/env bash
# Real-window test of what the desktop shows of kovarn and kovarn-gfx, on a 1280 x 960 Xvfb screen
# without a window manager, or with openbox when the fourth argument says so:
# - the window's scale is the largest whole factor that fits the screen with the window's real
#   frame (2 without a window manager, as 1280 x 960 holds 640 x 480 twice over);
# - the title names the program, then the loaded game ("The Lighthouse - kovarn"), and for
#   kovarn-gfx the cursor's place, step and colour; the icon is the build's icon, pixel for pixel;
# - Alt+Enter at "Press any key..." switches to full screen and back without ending the wait, and
#   the frame is whole and centred in both states, also after the window was resized by hand;
# - at "Press any key...", Shift alone ends the wait, Shift+A and Alt+X (the modifier first, and
#   a further key while it is held) end it and leave nothing for the next prompt: the window
#   shows what kovarn-run shows for one key at each wait; Ctrl+C there is Break (status 130);
# - a beep with no sound device prints nothing on standard error.
# Usage: desktop_test.sh KOVARN KOVARN_GFX REPO_DIR [openbox]
set -euo pipefail

kovarn=$(realpath "${1:?usage: desktop_test.sh KOVARN KOVARN_GFX REPO_DIR [openbox]}")
kovarn_gfx=$(realpath "${2:?}")
repo=$(realpath "${3:?}")
manager=${4:-none}
kovarn_run="$(dirname "$kovarn")/kovarn-run"
icons=${KOVARN_ICON_DIR:?the build\'s icon folder}

# shellcheck source=console_x11.sh
source "$(dirname "$0")/console_x11.sh"
x11_begin "desktop_test ($manager): FAILED"
x11_require_tools Xvfb xdotool xprop xwininfo import convert compare python3
[ "$manager" = none ] || x11_require_tools openbox
screen_w=1280 screen_h=960
x11_start_display "${screen_w}x${screen_h}"
[ "$manager" = none ] || x11_start_window_manager
# No SDL_AUDIODRIVER: the beep tries the real sound devices, and there are none.
unset SDL_AUDIODRIVER
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

play="$work/play"
mkdir -p "$play"
cp -r "$repo/games/." "$play/"
rm -f "$play/CMakeLists.txt"

title_of() { xprop -id "$1" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }

# Waits until WINDOW's title is TITLE.
expect_title() {
  local got=""
  for _ in $(seq 50); do
    got=$(title_of "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.1
  done
  fail "the window's title is '$got', expected '$2'"
}

# The window's icon must be ICON.png of the build, pixel for pixel.
expect_icon() {
  xprop -id "$1" -notype 32c _NET_WM_ICON >"$work/icon.txt" || fail "no icon property"
  convert "$icons/$2-64.png" rgba:"$work/icon.rgba"
  python3 - "$work/icon.txt" "$work/icon.rgba" <<'EOF' || fail "the $2 window's icon differs"
import sys
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit("no icon: " + text.strip())
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
width, height, pixels = values[0], values[1], values[2:]
rgba = open(sys.argv[2], "rb").read()
want = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
        for i in range(0, len(rgba), 4)]
if (width, height) != (64, 64) or pixels[:len(want)] != want:
    sys.exit(f"icon {width}x{height}, {sum(a != b for a, b in zip(pixels, want))} pixels differ")
EOF
}

# The frame the window manager puts round WINDOW: sets frame_l frame_r frame_t frame_b.
window_frame() {
  local extents
  extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/^_NET_FRAME_EXTENTS = //p' | tr -d ,)
  read -r frame_l frame_r frame_t frame_b <<<"${extents:-0 0 0 0}"
}

# kovarn-run's raster for the keys in a copy of the games, scaled by FACTOR: expected.png.
raster_of() {
  local keys=$1 factor=$2 status=0
  rm -rf "$work/run" && mkdir -p "$work/run" && cp -r "$play/." "$work/run/"
  (cd "$work/run" && printf '%b' "$keys" | "$kovarn_run" --png "$work/raster.png" >/dev/null) ||
    status=$?
  [ "$status" -eq 3 ] || fail "kovarn-run ended with $status at the end of its keys, not 3"
  convert "$work/raster.png" -filter point -resize "$((factor * 100))%" "$work/expected.png"
}

# The screen must show expected.png at (FX, FY) inside the window and black around it, with at
# most ALLOWED pixels differing (the caret): WHAT FX FY ALLOWED.
expect_frame() {
  local what=$1 fx=$2 fy=$3 allowed=$4 differing outside
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/window.png"
  convert -size "${WIDTH}x${HEIGHT}" xc:black "$work/expected.png" -geometry "+$fx+$fy" \
    -composite "$work/wanted.png"
  differing=$(compare -metric AE "$work/wanted.png" "$work/window.png" null: 2>&1 || true)
  differing=${differing%% *}
  echo "$what: window ${WIDTH}x${HEIGHT} at ($X, $Y), frame at ($fx, $fy): $differing pixels differ"
  [ "$differing" -le "$allowed" ] || fail "$what: the window differs from the raster placed at" \
    "($fx, $fy) in $differing pixels"
}

# Waits for the program to end and checks its exit status: WHAT EXPECTED.
expect_end() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "$1: the program did not end"
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2"
}

# --- kovarn: scale, title and icon --------------------------------------------------------------
(cd "$play" && exec "$kovarn") >"$work/kovarn.out" 2>"$work/kovarn.err" &
program_pid=$!
window=$(x11_find_window "$program_pid" kovarn)
x11_focus_window "$window"
x11_window_geometry "$window"
window_frame "$window"
scale_w=$(((screen_w - frame_l - frame_r) / 640)) scale_h=$(((screen_h - frame_t - frame_b) / 480))
scale=$((scale_w < scale_h ? scale_w : scale_h))
[ "$scale" -ge 1 ] || scale=1
echo "kovarn: frame $frame_l $frame_r $frame_t $frame_b, window ${WIDTH}x${HEIGHT}, scale $scale"
[ "$manager" != none ] || [ "$scale" -eq 2 ] || fail "no 2x on a 1280 x 960 screen"
[ "$WIDTH" -eq $((640 * scale)) ] && [ "$HEIGHT" -eq $((480 * scale)) ] ||
  fail "window is ${WIDTH}x${HEIGHT}, expected 640 x 480 by $scale with the frame $frame_l" \
    "$frame_r $frame_t $frame_b on a ${screen_w}x$screen_h screen"
[ $((X - frame_l)) -ge 0 ] && [ $((Y - frame_t)) -ge 0 ] &&
  [ $((X + WIDTH + frame_r)) -le "$screen_w" ] && [ $((Y + HEIGHT + frame_b)) -le "$screen_h" ] ||
  fail "the window and its frame at ($X, $Y) do not fit on the screen"
expect_title "$window" kovarn
expect_icon "$window" kovarn

xdotool type --window "$window" --delay 30 lighthouse
xdotool key --window "$window" Return
expect_title "$window" "The Lighthouse - kovarn"

# --- "Press any key...": Shift alone, Alt+Enter twice, Alt+X, Shift+A+B ---------------------
sleep 0.3
xdotool keydown --window "$window" Shift_L keyup --window "$window" Shift_L
sleep 0.3
raster_of 'lighthouse\rx' 1

# Resized by hand, the window shows the frame whole and centred at 1x.
xdotool windowsize "$window" 800 600
sleep 0.5
x11_window_geometry "$window"
[ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 600 ] || fail "the window did not take 800 x 600"
expect_frame "resized" 80 60 0

xdotool key --window "$window" alt+Return
sleep 1
x11_window_geometry "$window"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq "$screen_w" ] && [ "$HEIGHT" -eq "$screen_h" ] ||
  fail "full screen: the window is ${WIDTH}x${HEIGHT} at ($X, $Y), not the whole screen"
raster_of 'lighthouse\rx' 2
expect_frame "full screen" 0 0 0

xdotool key --window "$window" alt+Return
sleep 1
x11_window_geometry "$window"
[ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 600 ] ||
  fail "back from full screen the window is ${WIDTH}x${HEIGHT}, not 800 x 600"
raster_of 'lighthouse\rx' 1
expect_frame "back from full screen, still at the first page" 80 60 0

# Alt+X ends the first page; Shift+A+B, the last page before the prompt, leaves nothing there.
xdotool keydown --window "$window" Alt_L key --window "$window" x keyup --window "$window" Alt_L
sleep 0.3
xdotool keydown --window "$window" Shift_L key --window "$window" a b \
  keyup --window "$window" Shift_L
sleep 0.3
# A beep at the prompt (Up): no sound device, and nothing on standard error.
xdotool key --window "$window" Up
sleep 0.5
raster_of 'lighthouse\rxAx' 1
expect_frame "at the first prompt" 80 60 $((8 * 2))
[ ! -s "$work/kovarn.err" ] ||
  fail "kovarn wrote on standard error: $(head -c 600 "$work/kovarn.err")"

xdotool type --window "$window" --delay 30 quit
x11_press_last_key "$window" Return
expect_end "kovarn after quit" 0

# --- Ctrl+C at "Press any key..." (Ctrl first) is Break --------------------------------------
(cd "$play" && exec "$kovarn") >"$work/kovarn.out" 2>"$work/kovarn.err" &
program_pid=$!
window=$(x11_find_window "$program_pid" kovarn)
x11_focus_window "$window"
xdotool type --window "$window" --delay 30 lighthouse
xdotool key --window "$window" Return
expect_title "$window" "The Lighthouse - kovarn"
sleep 0.3
xdotool keydown --window "$window" Control_L
x11_press_last_key "$window" c
xdotool keyup Control_L
expect_end "kovarn after Ctrl+C at the announcement" 130

# --- kovarn-gfx: title and icon ---------------------------------------------------------------
(cd "$play" && exec "$kovarn_gfx") >"$work/gfx.out" 2>&1 &
program_pid=$!
window=$(x11_find_window "$program_pid" kovarn-gfx)
x11_focus_window "$window"
expect_title "$window" "kovarn-gfx - x 300, y 120, step 1, colour 15"
expect_icon "$window" kovarn-gfx
xdotool type --window "$window" --delay 30 ddp
expect_title "$window" "kovarn-gfx - x 302, y 120, step 10, colour 15"
x11_close_window "$window"
expect_end "kovarn-gfx's window closed" 130

echo "desktop_test ($manager): passed"
