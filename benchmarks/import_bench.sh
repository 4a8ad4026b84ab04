#!/usr/bin/env bash
# kovarn-author import on two 640 x 300 sources made here: line art (lines, boxes and filled
# shapes in the 16 colours; target: imports in under 0.5 s and kovarn draws it in under 20 ms)
# and a photograph-like picture imported with --dither (target: under 2 s, drawn in under 50 ms).
# Import times are the best and the median of repeated whole runs; drawing times come from
# picture_draw_bench (draw_picture as a room shows its picture, without the cache).
# Usage: import_bench.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: import_bench.sh BUILD_DIR}")
author="$build/apps/kovarn-author"
draw_bench="$build/benchmarks/picture_draw_bench"
[ -x "$author" ] || { echo "import_bench: no $author"; exit 1; }
work="$build/import-bench"
rm -rf "$work"
mkdir -p "$work"

python3 - "$work" <<'PYTHON'
import math, random, struct, sys, zlib
work = sys.argv[1]
palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
W, H = 640, 300

def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

# Line art: a black picture with 300 lines, 40 box outlines and 25 filled shapes.
random.seed(22)
art = [[0] * W for _ in range(H)]
def line(x1, y1, x2, y2, c):  # Bresenham's lines, as paint programs draw them
    dx, dy = x2 - x1, y2 - y1
    n = max(abs(dx), abs(dy), 1)
    for i in range(n + 1):
        x = x1 + (1 if dx > 0 else -1) * ((2 * i * abs(dx) + n) // (2 * n))
        y = y1 + (1 if dy > 0 else -1) * ((2 * i * abs(dy) + n) // (2 * n))
        art[y][x] = c
for _ in range(25):
    x, y, w, h, c = random.randrange(W - 80), random.randrange(H - 60), random.randrange(10, 80), random.randrange(10, 60), random.randrange(1, 16)
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if (xx - x - w / 2) ** 2 / (w / 2) ** 2 + (yy - y - h / 2) ** 2 / (h / 2) ** 2 <= 1:
                art[yy][xx] = c
for _ in range(40):
    x, y, w, h, c = random.randrange(W - 100), random.randrange(H - 80), random.randrange(5, 100), random.randrange(5, 80), random.randrange(1, 16)
    line(x, y, x + w, y, c); line(x, y + h, x + w, y + h, c); line(x, y, x, y + h, c); line(x + w, y, x + w, y + h, c)
for _ in range(300):
    line(random.randrange(W), random.randrange(H), random.randrange(W), random.randrange(H), random.randrange(1, 16))
write_png(f"{work}/lineart.png", [[v for c in row for v in ((palette[c] >> 16) & 255, (palette[c] >> 8) & 255, palette[c] & 255)] for row in art])

# A photograph-like picture: sky, hills, a sun and texture, in smooth colours.
rows = []
for y in range(H):
    row = []
    for x in range(W):
        hill = 200 + 40 * math.sin(x / 70) + 15 * math.sin(x / 23 + 1)
        sun = math.hypot(x - 480, y - 80)
        if sun < 45:
            r, g, b = 255, 230 - sun, 120
        elif y < hill:
            t = y / hill
            r, g, b = 90 + 120 * t, 140 + 80 * t, 230 - 30 * t
        else:
            t = (y - hill) / (H - hill + 1)
            n = 20 * math.sin(x * 0.9 + y * 1.7) * math.sin(x * 0.31 - y * 0.53)
            r, g, b = 60 + 50 * t + n, 130 - 40 * t + n, 50 + n / 2
        row += [max(0, min(255, int(v))) for v in (r, g, b)]
    rows.append(row)
write_png(f"{work}/photo.png", rows)
PYTHON

now_ns() { date +%s%N; }
# time_runs NAME RUNS COMMAND...: the best and the median of RUNS whole runs, in ms.
time_runs() {
  local name=$1 runs=$2
  shift 2
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(now_ns)
    "$@" >/dev/null
    end=$(now_ns)
    times+=($(((end - start) / 1000000)))
  done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  echo "$name: best $(echo "$sorted" | head -1) ms, median $(echo "$sorted" | sed -n "$(((runs + 1) / 2))p") ms over $runs runs"
}

cd "$work"
time_runs "import lineart.png (640 x 300 line art; target < 500 ms)" 10 \
  "$author" import lineart.png lineart.gfx
time_runs "import --dither photo.png (640 x 300 photograph; target < 2000 ms)" 10 \
  "$author" import --dither photo.png photo.gfx
"$author" import lineart.png lineart.gfx
"$author" import --dither photo.png photo.gfx
if [ -x "$draw_bench" ]; then
  echo "drawing them as kovarn shows a room's picture (targets: line art < 20 ms, photograph < 50 ms):"
  KOVARN_PICTURES="$work/lineart.gfx:$work/photo.gfx" "$draw_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
else
  echo "import_bench: no $draw_bench (built with KOVARN_BENCHMARKS) to time the drawing"
fi
