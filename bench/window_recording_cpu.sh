#!/usr/bin/env bash
# The extra CPU of recording a GIF in a window: the program full screen on a 1280 x 960
# virtual screen at 30 frames a second, once plain and once with --gif, both at the same time
# (the machine is shared and noisy, so the two are measured side by side), each on an Xvfb of
# its own. Prints the cores each used over the same seconds, after the start-up.
# Usage: bench/window_recording_cpu.sh [BINARY] [SECONDS] [SETTINGS...]
set -euo pipefail
binary=${1:-build/release/chromaswirler}
seconds=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
settings=("$@")
[[ ${#settings[@]} -eq 0 ]] && settings=(Pattern:35 Mirror:2)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # prints the display number Xvfb chose
  Xvfb -displayfd 1 -screen 0 1280x960x24 -nolisten tcp >"$work/display.$1" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/display.$1" ]] && break; sleep 0.05; done
  cat "$work/display.$1"
}

cpu_ticks() {  # user + system clock ticks of a process
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

plain_display=$(start_server plain)
gif_display=$(start_server gif)
common=(--fps 30 --seed 1 Timer:59 Quotes:Off "${settings[@]}")
DISPLAY=":$plain_display" "$binary" "${common[@]}" >/dev/null 2>&1 &
plain=$!
pids+=($plain)
DISPLAY=":$gif_display" "$binary" "${common[@]}" --gif "$work/recording.gif" >/dev/null 2>&1 &
recording=$!
pids+=($recording)

sleep 3  # the window, the first field
plain_start=$(cpu_ticks $plain)
gif_start=$(cpu_ticks $recording)
sleep "$seconds"
plain_used=$(( $(cpu_ticks $plain) - plain_start ))
gif_used=$(( $(cpu_ticks $recording) - gif_start ))
hz=$(getconf CLK_TCK)
kill -TERM $plain $recording
wait $recording || true
awk -v p="$plain_used" -v g="$gif_used" -v s="$seconds" -v hz="$hz" 'BEGIN {
  printf "plain:     %.3f cores\nrecording: %.3f cores\nextra:     %.3f cores\n",
         p / hz / s, g / hz / s, (g - p) / hz / s }'
echo "recording: $(stat -c %s "$work/recording.gif") bytes, $(gifsicle --info "$work/recording.gif" | head -1 | grep -o '[0-9]* images')"
