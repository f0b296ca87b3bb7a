#!/usr/bin/env bash
# CPU of the program drawing into a 1920 x 1080 host window under Xvfb, at its host-window
# default of 30 frames a second and at 60, and of the X server that takes the pictures;
# the runs side by side in one go, so that a loaded machine weighs on both alike. Then the time
# from the start of the process to its first picture in a fresh 1920 x 1080 host window, the
# median of STARTS starts (needs chromaswirler_first_picture, built with the benchmarks).
# Usage: bench/host_window_cpu.sh [BUILD_DIR] [SECONDS] [STARTS]
set -euo pipefail
build=$(realpath "${1:-build/release}")
seconds=${2:-10}
starts=${3:-7}
source "$(dirname "$0")/../tests/scripts/lib.sh"
work=$(mktemp -d)
trap 'exec 7>&- 8>&- 2>/dev/null; kill $(jobs -p) 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 3840x1200x24
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

mkfifo "$work/a" "$work/b"
"$build/chromaswirler_host_window" 1920 1080 <"$work/a" >"$work/a.id" & exec 7>"$work/a"
"$build/chromaswirler_host_window" 1920 1080 <"$work/b" >"$work/b.id" & exec 8>"$work/b"
sleep 0.5
"$build/chromaswirler" --window-id "$(head -1 "$work/a.id")" Mirror:2 Quotes:Off >/dev/null &
p30=$!
"$build/chromaswirler" --window-id "$(head -1 "$work/b.id")" --fps 60 Mirror:2 Quotes:Off >/dev/null &
p60=$!
sleep 2
a30=$(ticks $p30) a60=$(ticks $p60) ax=$(ticks "$XVFB_PID")
sleep "$seconds"
b30=$(ticks $p30) b60=$(ticks $p60) bx=$(ticks "$XVFB_PID")
pct() { echo "scale=1; 100 * ($2 - $1) / $hz / $seconds" | bc; }
echo "1920x1080 host window, $seconds s: 30 fps $(pct "$a30" "$b30") % of a core," \
  "60 fps $(pct "$a60" "$b60") %; the X server for both: $(pct "$ax" "$bx") %"
kill -TERM $p30 $p60
wait $p30 $p60 || true

probe="$build/chromaswirler_first_picture"
[[ -x $probe ]] || exit 0
times=()
for i in $(seq "$starts"); do
  mkfifo "$work/h$i"
  "$build/chromaswirler_host_window" 1920 1080 <"$work/h$i" >"$work/h$i.id" &
  exec 9>"$work/h$i"
  for _ in $(seq 100); do [[ -s $work/h$i.id ]] && break; sleep 0.02; done
  id=$(head -1 "$work/h$i.id")
  if t=$("$probe" --window "$id" "$DISPLAY" 3000 "$build/chromaswirler" --window-id "$id" \
    Mirror:2 Quotes:Off 2>/dev/null); then
    times+=("$t")
  fi
  exec 9>&-
  wait $! 2>/dev/null || true
  sleep 0.1
done
if [[ ${#times[@]} -gt 0 ]]; then
  echo "first picture in a 1920x1080 host window: $(printf '%s\n' "${times[@]}" | sort -n |
    awk '{v[NR]=$1} END{printf "median %s ms, range %s-%s ms", v[int((NR+1)/2)], v[1], v[NR]}')" \
    "(${#times[@]} of $starts starts)"
else
  echo "first picture in a host window: no start showed a picture" >&2
  exit 1
fi
