#!/usr/bin/env bash
# How much CPU kovarn-gfx uses in a real window under Xvfb: idle for 10 s with no key pressed
# (its key loop never waits, but is paced to the display's refresh; target: under 5% of one
# core), then how far the cursor moves while a move key is held down (auto-repeat).
# Usage: editor_idle_bench.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: editor_idle_bench.sh BUILD_DIR}")
kovarn_gfx="$build/apps/kovarn-gfx"
[ -x "$kovarn_gfx" ] || { echo "editor_idle_bench: no $kovarn_gfx (built with KOVARN_WINDOW)"; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "editor_idle_bench: $tool is not installed"; exit 1; }
done

# Xvfb and window helpers shared with the window tests.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/window/console_x11.sh"
x11_begin editor_idle_bench
x11_start_display
export SDL_AUDIODRIVER=dummy

(cd "$work" && exec "$kovarn_gfx") >"$work/editor.out" 2>&1 &
program_pid=$!
window=$(x11_find_window "$program_pid" kovarn-gfx)
sleep 1  # past the start-up

cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
seconds=10
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
ticks=$((after - before))
percent=$(awk -v t="$ticks" -v hz="$ticks_per_second" -v s="$seconds" \
  'BEGIN { printf "%.1f", 100 * t / hz / s }')
verdict=$(awk -v p="$percent" 'BEGIN { print (p < 5 ? "within" : "OVER") }')
echo "kovarn-gfx idle: $ticks ticks of CPU in $seconds s = $percent% of one core ($verdict the 5% target)"

# Auto-repeat: hold "D" for three seconds between two "T"s, save, and read how far the segment
# runs. Key presses go through XTEST to the focused window, as a keyboard's do, so the X
# server's own auto-repeat (by default 25 keys a second after 660 ms, about 60 in all) sets the
# pace; the editor takes one key per frame and so keeps up with it.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key t
xdotool keydown d
sleep 3
xdotool keyup d
xdotool key t
xdotool type --delay 30 urepeat
xdotool key Return
for _ in $(seq 50); do
  [ -s "$work/repeat.gfx" ] && break
  sleep 0.1
done
if [ -s "$work/repeat.gfx" ]; then
  x2=$(head -c 11 "$work/repeat.gfx" | cut -c9-11)
  echo "kovarn-gfx held D for 3 s: the cursor moved $((10#$x2 - 300)) pixels (auto-repeat)"
else
  echo "kovarn-gfx held D for 3 s: no drawing saved (keys did not reach the window)"
fi
