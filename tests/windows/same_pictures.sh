#!/usr/bin/env bash
# The Windows build draws the same bits as the Linux build: every one of the 69 fields
# (mirror mode 9 shows the field itself), the field with static, and runs of several hundred
# frames in every other mirror mode, each written as a PNG by both programs and compared byte
# for byte.
# Usage: tests/windows/same_pictures.sh LINUX_BINARY WINDOWS_EXE   (wine and WINEPREFIX set up)
set -euo pipefail
linux=$1
windows=$2
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

cases=()
for p in $(seq 0 68); do cases+=("Mirror:9 Pattern:$p Static:0 --seed $p --frames 1"); done
cases+=("Mirror:9 Pattern:12 Static:200 --seed 7 --frames 1")
cases+=("Mirror:9 Pattern:57 Static:3 --seed 1 --frames 1")
for m in 1 2 3 4 5 6 7 8; do
  cases+=("Mirror:$m Pattern:$((m * 8 + 3)) Static:$((m * 9)) Res:High --seed $m --frames 300")
done
cases+=("Mirror:2 Pattern:39 Res:Low Palette:Bars --seed 5 --frames 300")
cases+=("Mirror:6 Pattern:20 Res:Medium Palette:Simple --seed 6 --frames 300")

printf '%s\n' "${cases[@]}" >"$work/cases"
# One wine server for all the runs, up before they start in parallel, and kept 10 s after the
# last (the seconds go with -p itself: "-p 10" would keep it for ever, and a later
# `wineserver -w` in the same prefix would wait for ever). The trap ends it all the same.
wineserver -p10 2>/dev/null || true
run_one() {
  local i=$1 args=$2 work=$3 linux=$4 windows=$5
  # shellcheck disable=SC2086
  "$linux" --headless Quotes:Off $args --png "$work/$i.linux.png" >/dev/null
  # shellcheck disable=SC2086
  wine "$windows" --headless Quotes:Off $args --png "$work/$i.windows.png" >/dev/null
  if ! cmp -s "$work/$i.linux.png" "$work/$i.windows.png"; then
    echo "different pictures: $args" >&2
    return 1
  fi
}
export -f run_one
status=0
nl -v0 -w1 -s$'\t' "$work/cases" |
  xargs -P "${JOBS:-4}" -d '\n' -I{} bash -c \
    'IFS=$'"'"'\t'"'"' read -r i args <<<"{}"; run_one "$i" "$args" "'"$work"'" "'"$linux"'" "'"$windows"'"' ||
  status=1
count=$(find "$work" -name '*.windows.png' | wc -l)
if [[ $status -ne 0 || $count -ne ${#cases[@]} ]]; then
  echo "FAIL: the Windows build's pictures differ from the Linux build's ($count of ${#cases[@]} written)" >&2
  exit 1
fi
# The lossless WebP recording of 100 frames, too: the same libwebp, cross-built from Debian's
# source, gives the same file.
clip=(--headless Quotes:Off --seed 3 --fps 25 --frames 100 Pattern:35 Mirror:2 Res:Low)
"$linux" "${clip[@]}" --webp "$work/clip.linux.webp" >/dev/null
wine "$windows" "${clip[@]}" --webp "$work/clip.windows.webp" >/dev/null
if ! cmp -s "$work/clip.linux.webp" "$work/clip.windows.webp"; then
  echo "FAIL: the Windows build's WebP recording differs from the Linux build's" >&2
  exit 1
fi
echo "same pictures: ${#cases[@]} runs, every PNG identical; the WebP recording identical"
