#!/usr/bin/env bash
# The extra CPU of recording in a window, per format, side by side: the program full screen on
# 1280 x 960 virtual screens, plain and with --gif, --webp and --mp4, all four at the same time
# (the machine is shared and noisy, so they are measured over the same seconds), each on an
# Xvfb of its own; at 30 and then at 60 frames a second. A window's recording takes the fast
# settings: WebP method 0, H.264 veryfast on one thread. Prints a table of cores used beyond
# the plain run, and each file's size.
# Usage: bench/recording_formats_cpu.sh [BINARY] [SECONDS] [SETTINGS...]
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

kinds=(plain gif webp mp4)
declare -A display
for kind in "${kinds[@]}"; do display[$kind]=$(start_server "$kind"); done
hz=$(getconf CLK_TCK)
printf '%-5s %-6s %12s %12s %14s\n' fps format cores extra bytes
for fps in 30 60; do
  declare -A pid start
  common=(--fps "$fps" --seed 1 Timer:59 Quotes:Off "${settings[@]}")
  for kind in "${kinds[@]}"; do
    record=()
    [[ $kind != plain ]] && record=("--$kind" "$work/recording.$kind")
    DISPLAY=":${display[$kind]}" "$binary" "${common[@]}" "${record[@]}" >/dev/null 2>&1 &
    pid[$kind]=$!
    pids+=($!)
  done
  sleep 3  # the window, the first field
  for kind in "${kinds[@]}"; do start[$kind]=$(cpu_ticks "${pid[$kind]}"); done
  sleep "$seconds"
  declare -A used
  for kind in "${kinds[@]}"; do used[$kind]=$(( $(cpu_ticks "${pid[$kind]}") - start[$kind] )); done
  for kind in "${kinds[@]}"; do kill -TERM "${pid[$kind]}"; done
  for kind in "${kinds[@]}"; do wait "${pid[$kind]}" || true; done
  for kind in "${kinds[@]}"; do
    bytes=-
    [[ $kind != plain ]] && bytes=$(stat -c %s "$work/recording.$kind")
    awk -v f="$fps" -v k="$kind" -v u="${used[$kind]}" -v p="${used[plain]}" -v s="$seconds" \
        -v hz="$hz" -v b="$bytes" 'BEGIN {
      printf "%-5s %-6s %12.3f %12.3f %14s\n", f, k, u / hz / s, (u - p) / hz / s, b }'
  done
done
