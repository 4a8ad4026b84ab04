#!/usr/bin/env bash
# Real-window test of kovarn-gfx under Xvfb: keys typed on the keyboard move the cursor and
# place a segment, which the window shows at its scaled place; "U" and a name save it as a
# drawing file; the mouse dragged over the same pixels (after "N") saves the same file, a click
# moves the cursor, the title shows the pixel under the mouse; "M" answered "y" ends the editor
# with status 0 and removes its scratch file.
# Usage: editor_window_test.sh KOVARN KOVARN_GFX REPO_DIR
set -euo pipefail

kovarn_gfx=$(realpath "${2:?usage: editor_window_test.sh KOVARN KOVARN_GFX REPO_DIR}")

# Xvfb and window helpers shared by the window tests.
source "$(dirname "${BASH_SOURCE[0]}")/console_x11.sh"
x11_begin "editor_window_test: FAILED"
x11_require_tools Xvfb xdotool import convert
x11_start_display
export SDL_AUDIODRIVER=dummy

drawings="$work/drawings"
mkdir -p "$drawings"
(cd "$drawings" && exec "$kovarn_gfx") >"$work/editor.out" 2>&1 &
program_pid=$!
window=$(x11_find_window "$program_pid" kovarn-gfx)
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
scale=$((WIDTH / 640))
[ "$scale" -ge 1 ] && [ "$WIDTH" -eq $((640 * scale)) ] && [ "$HEIGHT" -eq $((480 * scale)) ] ||
  fail "window is ${WIDTH}x${HEIGHT}, not 640 x 480 scaled by a whole factor"

[ -f "$drawings/tmpgfx" ] || fail "no scratch file tmpgfx after start"

press() { xdotool type --window "$window" --delay 30 "$1"; }

# A segment from (300, 120) to (320, 120): "T", twenty times "D", "T"; then save it as "line".
press t
press dddddddddddddddddddd
press t
sleep 0.5
import -window root "$work/shown.png"
press uline
xdotool key --window "$window" Return
for _ in $(seq 50); do
  [ -f "$drawings/line.gfx" ] && break
  sleep 0.1
done
[ -f "$drawings/line.gfx" ] || fail "no drawing file line.gfx after U, line, Enter"
expected=$'300 120 320 120 015\r'
[ "$(cat "$drawings/line.gfx")" = "$expected" ] ||
  fail "line.gfx holds '$(od -c "$drawings/line.gfx" | head -n3)', expected '300 120 320 120 015' CR LF"

# The colour of one screen pixel (x, y) in the screenshot: the mean of its scaled block.
pixel_colour() {
  convert "$work/shown.png" -crop "${scale}x${scale}+$((X + $1 * scale))+$((Y + $2 * scale))" \
    +repage -alpha off -scale 1x1\! -format '%[hex:p{0,0}]' info:
}
for x in 300 305 310 319 320; do
  colour=$(pixel_colour "$x" 120)
  [ "$colour" = FFFFFF ] || fail "segment pixel ($x, 120) shows #$colour, expected white"
done
for point in "321 120" "310 119" "310 121"; do
  read -r px py <<<"$point"
  colour=$(pixel_colour "$px" "$py")
  [ "$colour" = 000000 ] || fail "pixel ($px, $py) beside the segment shows #$colour, expected black"
done
echo "editor_window_test: segment drawn and saved (window ${WIDTH}x${HEIGHT}, scale $scale)"

# The mouse at a screen pixel: the middle of its scaled block in the window.
mouse_to() { xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)); }
drag() {
  mouse_to "$1" "$2"
  xdotool mousedown 1
  mouse_to $((($1 + $3) / 2)) $((($2 + $4) / 2))
  mouse_to "$3" "$4"
  xdotool mouseup 1
  sleep 0.2
}
# saved NAME EXPECTED: "U", the name, Enter, and the file must hold EXPECTED.
saved() {
  press "u$1"
  xdotool key --window "$window" Return
  for _ in $(seq 50); do
    [ -f "$drawings/$1.gfx" ] && break
    sleep 0.1
  done
  [ "$(cat "$drawings/$1.gfx" 2>/dev/null)" = "$2" ] ||
    fail "$1.gfx holds '$(od -c "$drawings/$1.gfx" | head -n4)', expected '$2'"
}

# A new canvas, then the same segment dragged with the mouse: the same drawing file.
press n
drag 300 120 320 120
saved mouse "$expected"
cmp -s "$drawings/mouse.gfx" "$drawings/line.gfx" || fail "the dragged segment's file differs from the keys'"
mouse_to 123 45
sleep 0.3
title=$(xdotool getwindowname "$window")
[[ "$title" == *"mouse x 123, y 45"* ]] || fail "the title '$title' does not show the mouse at 123, 45"
# A slanting drag, and a click that moves the cursor for "T", five "D", "T".
drag 100 50 200 80
mouse_to 400 200
xdotool click 1
sleep 0.2
press tdddddt
saved mouse2 $'300 120 320 120 015\r\n100 050 200 080 015\r\n400 200 405 200 015\r'
echo "editor_window_test: mouse drags and clicks saved as the keys would"

# Quit: "M", "y", Enter. The editor may end on the key press, so the key release can find the
# window gone: the exit status below is what counts.
press m
press y
x11_press_last_key "$window" Return
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "kovarn-gfx still runs after M, y, Enter"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "kovarn-gfx exited $status after M, y, Enter, expected 0"
[ -e "$drawings/tmpgfx" ] && fail "tmpgfx is still there after quitting"
[ -f "$drawings/line.gfx" ] || fail "the saved drawing line.gfx went away"

echo "editor_window_test: passed"
