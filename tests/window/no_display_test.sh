#!/usr/bin/env bash
# Without a display the window programs end at once with a message, instead of waiting
# invisibly for keys that cannot come.
# Usage: no_display_test.sh KOVARN KOVARN_GFX REPO_DIR
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in "$(realpath "$1")" "$(realpath "$2")"; do
  status=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program") \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  name=$(basename "$program")
  [ "$status" -eq 1 ] || { echo "no_display_test: $name ended with $status, expected 1" >&2; exit 1; }
  grep -q "no display" "$work/err" ||
    { echo "no_display_test: $name said: $(cat "$work/err")" >&2; exit 1; }
done
echo "no_display_test: passed"
