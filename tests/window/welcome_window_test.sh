#!/usr/bin/env bash
# Real-window test of kovarn's start screen under Xvfb: the shipped welcome picture appears in
# the window at its scaled place (known pixels of games/welcome2.gfx in their colours), the
# canvas frame is white, and the banner and prompt text are crisp: the window is kovarn-run's
# raster of the same start scaled by a whole factor with no blending.
# Usage: welcome_window_test.sh KOVARN KOVARN_GFX REPO_DIR
set -euo pipefail

kovarn=$(realpath "${1:?usage: welcome_window_test.sh KOVARN KOVARN_GFX REPO_DIR}")
repo=$(realpath "${3:?}")
kovarn_run="$(dirname "$kovarn")/kovarn-run"
# shellcheck source=console_x11.sh
source "$(dirname "$0")/console_x11.sh"
x11_begin "welcome_window_test: FAILED"
x11_require_tools Xvfb xdotool convert compare import

picture="$repo/games/welcome2.gfx"
[ -f "$picture" ] || fail "no welcome picture at $picture"

x11_start_display
export SDL_AUDIODRIVER=dummy

play="$work/play"
mkdir -p "$play"
cp "$picture" "$play/welcome2.gfx"

(cd "$play" && exec "$kovarn") >"$work/kovarn.out" 2>&1 &
program_pid=$!
window=$(x11_find_window "$program_pid" kovarn) || fail "$(cat "$work/kovarn.out")"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 960 ] ||
  fail "window is ${WIDTH}x${HEIGHT}, expected 1280x960 (640 x 480 scaled by 2)"
scale=2
sleep 0.5
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/shown.png"

# The colour the window shows for raster pixel (x, y), as #RRGGBB.
shown_colour() {
  convert "$work/shown.png" -crop "1x1+$(($1 * scale))+$(($2 * scale))" +repage \
    -format '#%[hex:p{0,0}]' info: | cut -c1-7
}
palette=("#000000" "#0000AA" "#00AA00" "#00AAAA" "#AA0000" "#AA00AA" "#AA5500" "#AAAAAA"
  "#555555" "#5555FF" "#55FF55" "#55FFFF" "#FF5555" "#FF55FF" "#FFFF55" "#FFFFFF")

# Known pixels of the picture: both ends of its last segment (nothing is drawn over it), and the
# lit side of the moon.
read -r x1 y1 x2 y2 colour < <(tail -n1 "$picture" | tr -d '\r' | awk '{print $1+0, $2+0, $3+0, $4+0, $5+0}')
checks=("$x1 $y1 ${palette[colour]}" "$x2 $y2 ${palette[colour]}" "545 42 #FFFF55")
# The canvas frame (40, 0)-(602, 244): white on all four sides.
for point in "40 0" "40 120" "40 244" "602 0" "602 120" "602 244" "300 0" "300 244"; do
  checks+=("$point #FFFFFF")
done
for check in "${checks[@]}"; do
  read -r px py want <<<"$check"
  got=$(shown_colour "$px" "$py")
  [ "${got^^}" = "$want" ] || fail "pixel ($px, $py) is $got in the window, expected $want"
done

# kovarn-run starting in a copy of the folder (the window's kovarn holds the folder itself) with
# no keys gives the raster the window must show.
cp -r "$play" "$work/run_copy"
(cd "$work/run_copy" && "$kovarn_run" --png "$work/raster.png" </dev/null >/dev/null) ||
  [ $? -eq 3 ] || fail "kovarn-run did not end with status 3 at the end of its input"
convert "$work/raster.png" -filter point -resize "$((scale * 100))%" "$work/expected.png"
differing=$(compare -metric AE "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
differing=${differing%% *}
caret_pixels=$((8 * scale * 2 * scale))
echo "welcome window: ${WIDTH}x${HEIGHT}, $differing pixels differ from the raster (caret: $caret_pixels)"
[ "$differing" -le "$caret_pixels" ] ||
  fail "the window differs from the scaled raster in $differing pixels"

# Crisp text: the banner's row (row 17) shows only black and white, no blended greys.
colours=$(convert "$work/shown.png" -crop "$((80 * 8 * scale))x$((16 * scale))+0+$((16 * 16 * scale))" \
  +repage -unique-colors -format '%w' info:)
[ "$colours" -eq 2 ] || fail "the banner row shows $colours colours, expected black and white only"

kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=""
echo "welcome_window_test: passed"
