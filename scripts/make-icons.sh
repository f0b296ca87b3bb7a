#!/usr/bin/env bash
# Makes the program's icons from its own picture (the README's display picture) and the
# AppStream screenshot. Needs ImageMagick; the results are committed, so a build does not.
# Usage: scripts/make-icons.sh [path/to/chromaswirler]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/run/chromaswirler}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --headless --seed 3 --frames 40 --png "$work/display.png" Mirror:2 Timer:5 Quotes:Off >/dev/null
# The picture's pixels are 1.2 times as tall as wide on a 4:3 screen: a square of what the
# screen shows is 240 x 200 picture pixels from the middle.
for size in 48 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  convert "$work/display.png" -gravity center -crop 240x200+0+0 +repage \
    -resize "${size}x${size}!" -strip "PNG24:$dir/chromaswirler.png"
done
# The screenshot as a screen shows it: 4:3, each picture pixel a 4 x 4.8 block.
convert "$work/display.png" -filter point -resize '1280x960!' -strip PNG24:docs/screenshot.png
# The Windows icon (data/windows/chromaswirler.ico, compiled into the programs): the sizes
# Explorer and the taskbar ask for, the small ones made from the largest, not enlarged.
ico_dir=data/icons/hicolor
for size in 16 32; do
  convert "$ico_dir/256x256/apps/chromaswirler.png" -resize "${size}x${size}!" -strip \
    "PNG24:$work/icon-$size.png"
done
convert "$work/icon-16.png" "$work/icon-32.png" "$ico_dir/48x48/apps/chromaswirler.png" \
  "$ico_dir/256x256/apps/chromaswirler.png" data/windows/chromaswirler.ico
