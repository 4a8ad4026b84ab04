#!/usr/bin/env bash
# Real-window test of the SDL front end under Xvfb: kovarn opens a window scaled by a whole
# factor, draws the welcome picture's canvas frame and the typed text exactly as the raster
# holds them (checked against kovarn-run's PNG of the same keys), takes keys from the keyboard,
# idles without using the CPU, and exits 130 when its window is closed; kovarn-gfx's paced key
# loop idles cheaply too; a failure message keeps the window until a key is pressed.
# Usage: console_window_test.sh KOVARN KOVARN_GFX REPO_DIR
set -euo pipefail

kovarn=$(realpath "${1:?usage: console_window_test.sh KOVARN KOVARN_GFX REPO_DIR}")
kovarn_gfx=$(realpath "${2:?}")
repo=$(realpath "${3:?}")
kovarn_run="$(dirname "$kovarn")/kovarn-run"

# shellcheck source=console_x11.sh
source "$(dirname "$0")/console_x11.sh"
x11_begin "console_window_test: FAILED"
x11_require_tools Xvfb xdotool import convert compare cc
x11_start_display
export SDL_AUDIODRIVER=dummy
# In a sanitizer build, the X and D-Bus libraries SDL loads (and unloads at exit) leave leaks
# that LeakSanitizer cannot attribute; they would change the exit statuses checked here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The shipped games and welcome picture.
game_dir="$work/play"
mkdir -p "$game_dir"
cp -r "$repo/games/." "$game_dir/"
rm -f "$game_dir/CMakeLists.txt"
[ -f "$game_dir/welcome2.gfx" ] || fail "no games/welcome2.gfx in $repo"

# Starts a program in the game folder; sets program_pid, window and its geometry X Y WIDTH
# HEIGHT.
start_in_window() {
  local title=$1 program=$2
  (cd "$game_dir" && exec "$program") >"$work/$title.out" 2>&1 &
  program_pid=$!
  window=$(x11_find_window "$program_pid" "$title")
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# Waits for the program to end and checks its exit status: WHAT EXPECTED.
expect_end() {
  local what=$1 expected=$2 status=0
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "$what: the program did not end"
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq "$expected" ] || fail "$what: exit status $status, expected $expected"
}

# The program's CPU time (user + system) over two seconds with no key pressed must stay under
# 5% of one core: WHAT.
expect_idle() {
  local before after allowed
  allowed=$(($(getconf CLK_TCK) * 2 * 5 / 100))
  before=$(awk '{print $14 + $15}' "/proc/$program_pid/stat")
  sleep 2
  after=$(awk '{print $14 + $15}' "/proc/$program_pid/stat")
  echo "$1: $((after - before)) CPU ticks in 2 s (allowed $allowed)"
  [ $((after - before)) -le "$allowed" ] || fail "$1 uses the CPU while idle"
}

scale=2
cell_width=$((8 * scale))
cell_height=$((16 * scale))

# --- kovarn: the prompt, a typed game name, the picture's frame ------------------------------
start_in_window kovarn "$kovarn"
[ "$WIDTH" -eq $((640 * scale)) ] && [ "$HEIGHT" -eq $((480 * scale)) ] ||
  fail "window is ${WIDTH}x${HEIGHT}, expected 640 x 480 scaled by $scale on a 1280 x 1024 screen"

# A name with a letter outside ASCII: the window types it as its code page 437 byte (130).
typed=castlé
typed_bytes=$'castl\x82'
xdotool type --window "$window" --delay 40 "$typed"

# The same keys through kovarn-run give the raster the window must show; it runs in a copy of
# the folder, which the window's kovarn holds (one player per folder).
rm -rf "$work/run_copy"
cp -r "$game_dir" "$work/run_copy"
run_status=0
(cd "$work/run_copy" && printf '%s' "$typed_bytes" |
  "$kovarn_run" --png "$work/raster.png" --screen "$work/raster.txt" >/dev/null) || run_status=$?
[ "$run_status" -eq 3 ] || fail "kovarn-run ended with $run_status at the end of its input, not 3"
prompt_row=$(LC_ALL=C grep -n -a "$typed_bytes" "$work/raster.txt" | head -n1 | cut -d: -f1)
[ -n "$prompt_row" ] || fail "kovarn-run's screen does not show the typed name"
prompt_line=$(sed -n "${prompt_row}p" "$work/raster.txt")
prefix=${prompt_line%%castl*}
first_column=$((${#prefix} + 1))
row_y=$((Y + (prompt_row - 1) * cell_height))

# The screenshot is taken once the window shows the last typed character (a busy machine may
# take a moment to deliver the keys and show the frame). Its cell's bottom rows are left out:
# the caret stands there until the character comes.
last_x=$((X + (first_column - 1 + ${#typed_bytes} - 1) * cell_width))
glyph_height=$((cell_height - 2 * scale))
for _ in $(seq 50); do
  sleep 0.2
  import -window root "$work/window.png"
  [ "$(x11_white_pixels "$work/window.png" "$cell_width" "$glyph_height" "$last_x" "$row_y")" \
    -gt 0 ] && break
done

# Every typed character's cell has lit white pixels; the cells after the caret are dark.
for i in $(seq 0 $((${#typed_bytes} - 1))); do
  cell_x=$((X + (first_column - 1 + i) * cell_width))
  [ "$(x11_white_pixels "$work/window.png" "$cell_width" "$cell_height" "$cell_x" "$row_y")" -gt 0 ] ||
    fail "no white pixels where '${typed:i:1}' was typed (row $prompt_row)"
done
after_x=$((X + (first_column + ${#typed_bytes}) * cell_width))
[ "$(x11_white_pixels "$work/window.png" $((20 * cell_width)) "$cell_height" "$after_x" "$row_y")" -eq 0 ] ||
  fail "white pixels after the typed text"

# The canvas frame (40, 0)-(602, 244) in white, at its scaled place.
for point in "40 120" "602 120" "300 0" "300 244"; do
  read -r px py <<<"$point"
  [ "$(x11_white_pixels "$work/window.png" "$scale" "$scale" $((X + px * scale)) $((Y + py * scale)))" \
    -eq $((scale * scale)) ] || fail "canvas frame not white at ($px, $py)"
done

# The whole window is the raster scaled crisply, the caret (an underline) aside.
convert "$work/raster.png" -filter point -resize "$((100 * scale))%" "$work/expected.png"
convert "$work/window.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/shown.png"
differing=$(compare -metric AE "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
caret_pixels=$((cell_width * 2 * scale))
echo "kovarn: window ${WIDTH}x${HEIGHT}, ${differing%% *} pixels differ from the raster (caret: $caret_pixels)"
[ "${differing%% *}" -le "$caret_pixels" ] ||
  fail "the window differs from the raster in $differing pixels"

expect_idle "kovarn waiting at the prompt"
x11_close_window "$window"
expect_end "kovarn's window closed" 130

# --- kovarn: Enter through the keyboard ends the prompt -----------------------------------------
start_in_window kovarn "$kovarn"
xdotool type --window "$window" --delay 40 "quit"
# The program may end on the key press, before the key's release reaches its window.
x11_press_last_key "$window" Return
expect_end "kovarn after quit and Enter" 0

# --- kovarn: a failure message stays on view until a key is pressed ---------------------------
mkdir -p "$work/empty"
(cd "$work/empty" && exec "$kovarn") >"$work/failing.out" 2>&1 &
program_pid=$!
window=$(x11_find_window "$program_pid" "kovarn - press a key to close")
x11_press_last_key "$window" space
expect_end "kovarn after Graphic welcome2 not found. and a key" 1

# --- kovarn-gfx: the paced key loop idles cheaply ----------------------------------------------
start_in_window kovarn-gfx "$kovarn_gfx"
import -window root "$work/editor.png"
[ "$(x11_white_pixels "$work/editor.png" "$scale" "$scale" $((X + 40 * scale)) $((Y + 120 * scale)))" \
  -eq $((scale * scale)) ] || fail "kovarn-gfx shows no canvas frame"
expect_idle "kovarn-gfx with no key pressed"
x11_close_window "$window"
expect_end "kovarn-gfx's window closed" 130

# --- one player per folder: a second kovarn or kovarn-gfx there says so, ends with 1 ----------
start_in_window kovarn "$kovarn"
first_pid=$program_pid
first_window=$window
files_before=$(cd "$game_dir" && find . -type f -exec md5sum {} + | sort)
# Each twice in a row on the one display: a key left held down by the first would end the next
# program's failure window at once.
for second in kovarn kovarn-gfx kovarn kovarn-gfx; do
  program=$kovarn
  [ "$second" = kovarn-gfx ] && program=$kovarn_gfx
  (cd "$game_dir" && exec "$program") >"$work/second.out" 2>&1 &
  program_pid=$!
  window=$(x11_find_window "$program_pid" "$second - press a key to close")
  x11_press_last_key "$window" space
  expect_end "a second $second in the folder after a key" 1
done
[ "$(cd "$game_dir" && find . -type f -exec md5sum {} + | sort)" = "$files_before" ] ||
  fail "a second program in the folder changed its files"
program_pid=$first_pid
window=$first_window
x11_close_window "$window"
expect_end "the first kovarn's window closed" 130

echo "console_window_test: passed"
