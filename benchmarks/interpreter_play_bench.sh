#!/usr/bin/env bash
# Whole runs of kovarn-run on generated games, transcript to /dev/null:
#  (a) commands per second on a small game (a room with 20 blocks, act.vor with 50 blocks, 10
#      items held) with a mix of built-in, room, action-file and unknown commands; the target is
#      at least 50,000 commands per second;
#  (c) room changes through "%P" chains and GOTO commands: peak memory after 10,000 and after
#      1,000,000 changes, which must not grow by 1 MB or more;
#  (d) a room change in a timer block on every step (room and global timers alternating) for
#      10,000 and 1,000,000 steps: peak memory growth under 1 MB, and the open file count
#      sampled during the run stays the same. A timer's due step is written in two characters,
#      so timers can fall due only up to step 99: every 100th step loses the game and "y"
#      restarts it, which sets the step counter back to 0.
# The games live in a folder in memory (/dev/shm where there is one), so what is measured is the
# interpreter and not the disk.
# Usage: benchmarks/interpreter_play_bench.sh BUILD_DIR [a|c|d]...
set -euo pipefail
build="$(cd "${1:?usage: interpreter_play_bench.sh BUILD_DIR [a|c|d]...}" && pwd)"
shift
parts="${*:-a c d}"
run="$build/apps/kovarn-run"
if ! cmake --build "$build" --target kovarn-run >/dev/null 2>&1; then
  echo "cannot build kovarn-run in $build" >&2
  exit 1
fi
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base="${TMPDIR:-/tmp}"
work="$(mktemp -d "$base/interpreter_play.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Game files are written line by line with CR LF.
lines() { printf '%s\r\n' "$@"; }

# new_game DIR GAME START: a run folder with an empty welcome picture and the game's header.
new_game() {
  mkdir -p "$1/$2/rooms"
  : > "$1/welcome2.gfx"
  lines "[KOVARN]" "$2" "$3" "" "1000" > "$1/$2/int.vor"
  : > "$1/$2/act.vor"
}

# timed_run DIR INPUT: runs kovarn-run in DIR with INPUT as its keys, sampling its open file
# count; prints "SECONDS PEAK_KB MIN_FDS MAX_FDS STATUS".
timed_run() {
  local dir="$1" input="$2" times="$work/time.$$" fds="$work/fds.$$"
  : > "$fds"
  (cd "$dir" && exec /usr/bin/time -f "%e %M" -o "$times" "$run" < "$input" > /dev/null) &
  local pid=$! child=""
  while kill -0 "$pid" 2>/dev/null; do
    # The subshell has become /usr/bin/time; kovarn-run is its child.
    [ -n "$child" ] || child="$(pgrep -P "$pid" | head -1 || true)"
    [ -n "$child" ] && ls "/proc/$child/fd" 2>/dev/null | wc -l >> "$fds"
    sleep 0.05
  done
  local status=0
  wait "$pid" || status=$?
  local counts
  counts="$(sort -n "$fds" | uniq | awk '$1 > 0' | tr '\n' ' ')"
  read -r seconds peak < "$times"
  echo "$seconds $peak ${counts:-none} status $status"
}

part_a() {
  local dir="$work/a" n=200000
  new_game "$dir" bench hall
  {
    lines "[KOVARN ROOM]" "Bench Hall" "&DESC" "A hall for measuring."
    for i in $(seq 1 10); do lines "%G item$i"; done
    lines "%H" "[ACTION]"
    for i in $(seq 1 20); do lines "@R$i" "SAY room block $i" "END"; done
  } > "$dir/bench/rooms/hall.rm"
  for i in $(seq 1 50); do lines "@A$i" "SAY action block $i" "END"; done > "$dir/bench/act.vor"
  # Of every ten commands: LOOK, INV, the empty command, three room blocks, three action-file
  # blocks and one that nothing answers.
  { printf 'bench\rx'
    awk -v n=$n 'BEGIN { split("look|inv||r7|r20|r1|a13|a50|a1|xyzzy", c, "|")
                         for (i = 0; i < n; i++) printf "%s\r", c[i % 10 + 1]; printf "quit\r" }'
  } > "$dir/input"
  local best=""
  for _ in 1 2 3; do
    read -r seconds _ < <(timed_run "$dir" "$dir/input")
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$seconds"
    fi
  done
  awk -v n=$n -v s="$best" 'BEGIN {
    rate = n / s
    printf "(a) %d commands in %.2f s (best of 3): %.0f commands/s (target 50000: %s)\n",
           n, s, rate, (rate >= 50000 ? "met" : "NOT met") }'
}

part_c() {
  local dir="$work/c"
  new_game "$dir" chain r0
  for k in 0 1 2 3 4 5 6 7 8; do
    lines "[KOVARN ROOM]" "Room $k" "&DESC" "You pass through room $k." "%P r$((k + 1))" "%H" \
      > "$dir/chain/rooms/r$k.rm"
  done
  lines "[KOVARN ROOM]" "Room 9" "&DESC" "The last room of the chain." "%H" "[ACTION]" "@GO" \
    "GOTO r0" "END" > "$dir/chain/rooms/r9.rm"
  local changes
  for changes in 10000 1000000; do
    # Each round: nine keys through the "%P" chain, LOOK, and GO back to the first room.
    { printf 'chain\rx'
      awk -v n=$((changes / 10)) 'BEGIN { for (i = 0; i < n; i++) printf "kkkkkkkkklook\rgo\r"
                                          printf "kkkkkkkkkquit\r" }'
    } > "$dir/input"
    read -r seconds peak fds < <(timed_run "$dir" "$dir/input")
    echo "(c) $changes room changes: $seconds s, peak memory $peak KB, distinct open file counts sampled every 50 ms: $fds"
    eval "peak_c_$changes=$peak"
  done
  echo "(c) peak memory growth from 10,000 to 1,000,000 changes: $((peak_c_1000000 - peak_c_10000)) KB (target under 1024 KB)"
}

part_d() {
  local dir="$work/d"
  new_game "$dir" hop a
  lines "[KOVARN ROOM]" "Room A" "&DESC" "A room timer moves you on." "%T 01 GO" "%H" \
    "[ACTION]" "@Z" "LOSE" "END" "[TIMER]" "&GO" "GOTO b" "END" > "$dir/hop/rooms/a.rm"
  lines "[KOVARN ROOM]" "Room B" "&DESC" "A global timer moves you back." "%T 01 \$BACK" "%H" \
    "[ACTION]" "@Z" "LOSE" "END" > "$dir/hop/rooms/b.rm"
  lines "[TIMER]" "&\$BACK" "DISTIMER \$BACK" "GOTO a" "END" > "$dir/hop/act.vor"
  local steps
  for steps in 10000 1000000; do
    # Steps 1 to 99 each fire a timer that changes the room; step 100 loses and "y" restarts.
    { printf 'hop\rx'
      awk -v n=$((steps / 100)) 'BEGIN { for (i = 1; i <= n; i++) {
                                           for (j = 0; j < 100; j++) printf "z\r"
                                           printf (i < n ? "y\rx" : "n\r") } }'
    } > "$dir/input"
    read -r seconds peak fds < <(timed_run "$dir" "$dir/input")
    echo "(d) $steps steps with a timer room change: $seconds s, peak memory $peak KB, distinct open file counts sampled every 50 ms: $fds"
    eval "peak_d_$steps=$peak"
  done
  echo "(d) peak memory growth from 10,000 to 1,000,000 steps: $((peak_d_1000000 - peak_d_10000)) KB (target under 1024 KB)"
}

for part in $parts; do "part_$part"; done
