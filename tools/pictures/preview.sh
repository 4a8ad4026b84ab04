#!/usr/bin/env bash
# Renders a drawing file as kovarn shows it: preview.sh PICTURE.gfx KOVARN-RUN OUT.png
# Runs kovarn-run in a scratch folder with the picture as its welcome picture, answers the game
# prompt with quit, and keeps the final screen as a 640 x 480 PNG.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: preview.sh PICTURE.gfx KOVARN-RUN OUT.png" >&2
  exit 2
fi
picture=$(realpath "$1")
runner=$(realpath "$2")
out=$(realpath -m "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$picture" "$scratch/welcome2.gfx"
(cd "$scratch" && printf 'quit\r' | "$runner" --png "$out" >/dev/null)
echo "$out"
