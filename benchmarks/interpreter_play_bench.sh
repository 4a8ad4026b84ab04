#!/usr/bin/env bash
# Whole runs of kovarn-run, transcript to /dev/null, in games kept in a folder on disk under the
# build tree (so what is measured includes the file system, as a player's turn does):
#  (a) commands per second on a small game (a room with 20 blocks, act.vor with 50 blocks, 10
#      items held) with a mix of built-in, room, action-file and unknown commands; target at
#      least 50,000 commands per second;
#  (b) commands per second of a room-change mix: GOTO back and forth between two rooms whose
#      pictures have 200 segments each, an item taken in one and dropped in the other; target
#      at least 20,000 commands per second;
#  (c) commands per second of the sample game: a fixed 10-command cycle through the yard, the
#      cottage and the landing (illustrated rooms, items, room and global timers) until the
#      wreck loses the game at its 93rd command, then "y" and a new game; target at least
#      20,000 commands per second;
#  (d) peak memory and open files after 10,000 and 1,000,000 commands of (c): peak memory must
#      grow by less than 1 MB, the open file count sampled during the run stays the same;
#  (e) room changes through "%P" chains and GOTO commands: peak memory after 10,000 and after
#      1,000,000 changes, which must not grow by 1 MB or more;
#  (f) a room change in a timer block on every step (room and global timers alternating) for
#      10,000 and 1,000,000 steps: peak memory growth under 1 MB, and the open file count
#      sampled during the run stays the same. A timer's due step is written in two characters,
#      so timers can fall due only up to step 99: every 100th step loses the game and "y"
#      restarts it, which sets the step counter back to 0.
# Usage: benchmarks/interpreter_play_bench.sh BUILD_DIR [a|b|c|d|e|f]...
set -euo pipefail
build="$(cd "${1:?usage: interpreter_play_bench.sh BUILD_DIR [a|b|c|d|e|f]...}" && pwd)"
shift
parts="${*:-a b c d e f}"
games="$(cd "$(dirname "$0")/../games" && pwd)"
run="$build/apps/kovarn-run"
if ! cmake --build "$build" --target kovarn-run >/dev/null 2>&1; then
  echo "cannot build kovarn-run in $build" >&2
  exit 1
fi
work="$(mktemp -d "$build/interpreter_play.XXXXXX")"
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
    # The process may end between the two looks: a failed listing counts nothing.
    if [ -n "$child" ]; then { ls "/proc/$child/fd" 2>/dev/null || true; } | wc -l >> "$fds"; fi
    sleep 0.05
  done
  local status=0
  wait "$pid" || status=$?
  local counts
  counts="$(sort -n "$fds" | uniq | awk '$1 > 0' | tr '\n' ' ')"
  read -r seconds peak < "$times"
  echo "$seconds $peak ${counts:-none} status $status"
}

# rate PART N TARGET DIR INPUT: the best of three runs as commands per second.
rate() {
  local part="$1" n="$2" target="$3" dir="$4" input="$5" best="" seconds
  for _ in 1 2 3; do
    read -r seconds _ < <(timed_run "$dir" "$input")
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$seconds"
    fi
  done
  awk -v p="$part" -v n="$n" -v s="$best" -v t="$target" 'BEGIN {
    rate = n / (s > 0 ? s : 0.01)
    printf "(%s) %d commands in %.2f s (best of 3): %.0f commands/s (target %d: %s)\n",
           p, n, s, rate, t, (rate >= t ? "met" : "NOT met") }'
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
  rate a $n 50000 "$dir" "$dir/input"
}

# A picture of 200 segments on the canvas, the same for the same seed.
picture() {
  awk -v seed="$1" 'BEGIN { srand(seed)
    for (i = 0; i < 200; i++)
      printf "%03d %03d %03d %03d %03d\r\n", 41 + int(rand() * 560), 1 + int(rand() * 242),
             41 + int(rand() * 560), 1 + int(rand() * 242), 1 + int(rand() * 15) }'
}

part_b() {
  local dir="$work/b" n=200000
  new_game "$dir" hops east
  mkdir -p "$dir/hops/gfx"
  picture 1 > "$dir/hops/gfx/east.gfx"
  picture 2 > "$dir/hops/gfx/west.gfx"
  lines "[KOVARN ROOM]" "East Room" "&DESC" "%D east" "A room with a picture." "%H" "[ACTION]" \
    "@TAKE COIN" "ITEM coin" "You take the coin." "You have the coin already." "END" \
    "@GO" "GOTO west" "END" > "$dir/hops/rooms/east.rm"
  lines "[KOVARN ROOM]" "West Room" "&DESC" "%D west" "Another room with a picture." "%H" \
    "[ACTION]" "@DROP COIN" "CHKITEM 1 coin" "RMITEM coin" "SAY You drop the coin." "END" \
    "@GO" "GOTO east" "END" > "$dir/hops/rooms/west.rm"
  # Of every four commands: take the coin, go west, drop it, go back east.
  { printf 'hops\rx'
    awk -v n=$n 'BEGIN { for (i = 0; i < n / 4; i++) printf "take coin\rgo\rdrop coin\rgo\r"
                         printf "quit\r" }'
  } > "$dir/input"
  rate b $n 20000 "$dir" "$dir/input"
}

# lighthouse_input ROUNDS: the keys of (c): the game's name and the three pages of its start,
# then in each round the 93 commands of the cycle up to the wreck and "y" with the three pages
# of the new game (the last round answers "n").
lighthouse_input() {
  printf 'lighthouse\rxxx'
  awk -v rounds="$1" 'BEGIN {
    split("west|take matches|search coat|look|east|south|look at ship|north|inv|wait", c, "|")
    for (r = 1; r <= rounds; r++) {
      for (i = 0; i < 93; i++) printf "%s\r", c[i % 10 + 1]
      printf (r < rounds ? "y\rxxx" : "n\r") } }'
}

lighthouse_folder() {
  local dir="$work/lighthouse"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    cp -r "$games/lighthouse" "$games/welcome2.gfx" "$dir"/
  fi
  echo "$dir"
}

part_c() {
  local dir rounds=2150
  dir="$(lighthouse_folder)"
  lighthouse_input $rounds > "$dir/input"
  rate c $((rounds * 94)) 20000 "$dir" "$dir/input"
}

part_d() {
  local dir commands
  dir="$(lighthouse_folder)"
  for commands in 10000 1000000; do
    lighthouse_input $((commands / 94)) > "$dir/input"
    read -r seconds peak fds < <(timed_run "$dir" "$dir/input")
    echo "(d) $commands commands of the cycle: $seconds s, peak memory $peak KB, distinct open file counts sampled every 50 ms: $fds"
    eval "peak_d_$commands=$peak"
  done
  echo "(d) peak memory growth from 10,000 to 1,000,000 commands: $((peak_d_1000000 - peak_d_10000)) KB (target under 1024 KB)"
}

part_e() {
  local dir="$work/e"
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
    echo "(e) $changes room changes: $seconds s, peak memory $peak KB, distinct open file counts sampled every 50 ms: $fds"
    eval "peak_e_$changes=$peak"
  done
  echo "(e) peak memory growth from 10,000 to 1,000,000 changes: $((peak_e_1000000 - peak_e_10000)) KB (target under 1024 KB)"
}

part_f() {
  local dir="$work/f"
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
    echo "(f) $steps steps with a timer room change: $seconds s, peak memory $peak KB, distinct open file counts sampled every 50 ms: $fds"
    eval "peak_f_$steps=$peak"
  done
  echo "(f) peak memory growth from 10,000 to 1,000,000 steps: $((peak_f_1000000 - peak_f_10000)) KB (target under 1024 KB)"
}

for part in $parts; do "part_$part"; done
