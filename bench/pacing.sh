#!/usr/bin/env bash
# Whether every frame of the display cycle reaches the screen for its frame period: runs the
# program in a window on a virtual X screen for 20 seconds at 60 frames a second with
# CHROMASWIRLER_FRAME_LOG set, then reports the frames made, shown (presented at least
# once) and skipped (never presented), and the intervals between the first presents of
# consecutive frames (our pacing and the X server's latency together), how long after its
# refresh each present began (our pacing alone) and how long a present took until the X server
# had the picture: mean, standard deviation, 99th percentile and maximum, in milliseconds. A
# second run resizes the window every two seconds.
#
# Usage: bench/pacing.sh [-s SECONDS] [-f FPS] [-z WxH] [-w | -p] [PROGRAM]
#   (default build/release/chromaswirler)
# -z sizes the window for the steady run (default: the program's own first size).
# -w runs the Windows build under wine instead (default build-windows/chromaswirler.exe, in
#    the prefix of scripts/windows.sh), ended by the space bar; -p the page in a headless
#    Chromium (default build-web/site, see bench/web/pacing.mjs), steady only.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
fps=60
size=
kind=native
while getopts "s:f:z:wp" option; do
  case $option in
    s) seconds=$OPTARG ;;
    f) fps=$OPTARG ;;
    z) size=$OPTARG ;;
    w) kind=wine ;;
    p) kind=page ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $kind in
  native) program=${1:-build/release/chromaswirler} ;;
  wine)
    program=${1:-build-windows/chromaswirler.exe}
    export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine} WINEDEBUG=-all
    ;;
  page) program=${1:-build-web/site} ;;
esac

work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1984x1144x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.02; done
export DISPLAY=":$(head -n1 "$work/display")"

report() {
  awk -v label="$1" '
    $1 == "made" { made = $2; next }
    { if (!($2 in first)) { first[$2] = $1; began[$2] = $3; due[$2] = $4 } }
    END {
      shown = 0; n = 0
      missing = ""
      for (k = 1; k <= made; ++k) if (k in first) { ++shown } else if (length(missing) < 60) { missing = missing " " k }
      for (k = 2; k <= made; ++k) {
        if ((k in first) && (k - 1 in first)) { d[++n] = (first[k] - first[k - 1]) / 1000 }
      }
      m = 0; for (k in first) { late[++m] = (began[k] - due[k]) / 1000; took[m] = (first[k] - began[k]) / 1000 }
      printf "%-16s made %5d  shown %5d  skipped %3d%s\n", label, made, shown, made - shown, missing == "" ? "" : " (frames" missing ")"
      stats("  interval between frames", d, n)
      stats("  present begun after its refresh", late, m)
      stats("  present (until the X server has it)", took, m)
    }
    function stats(what, v, n,    i, j, sum, mean, sq, sd, s, x) {
      sum = 0; for (i = 1; i <= n; ++i) sum += v[i]
      mean = n ? sum / n : 0
      sq = 0; for (i = 1; i <= n; ++i) sq += (v[i] - mean) ^ 2
      sd = n > 1 ? sqrt(sq / (n - 1)) : 0
      for (i = 1; i <= n; ++i) s[i] = v[i]
      for (i = 2; i <= n; ++i) { x = s[i]; j = i - 1; while (j > 0 && s[j] > x) { s[j + 1] = s[j]; --j } s[j + 1] = x }
      printf "%-40s mean %6.2f  sd %5.2f  p99 %6.2f  max %6.2f ms\n", what, mean, sd, n ? s[int(0.99 * (n - 1)) + 1] : 0, n ? s[n] : 0
    }' "$2"
}

run() {
  local label=$1 resize=$2 log="$work/$1.log"
  local arguments=(--window --fps "$fps" Quotes:Off Timer:59 Pattern:0 --seed 1)
  if [[ $kind == wine ]]; then
    # A Windows path for the Windows program: wine's drive Z: is the root.
    CHROMASWIRLER_FRAME_LOG="Z:$log" wine "$program" "${arguments[@]}" >/dev/null 2>&1 &
  else
    CHROMASWIRLER_FRAME_LOG=$log "$program" "${arguments[@]}" >/dev/null 2>&1 &
  fi
  local pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Chromaswirler$' | head -n1)
  if [[ $resize == no && -n $size ]]; then xdotool windowsize "$window" "${size%x*}" "${size#*x}"; fi
  local end=$((SECONDS + seconds)) step=0
  while ((SECONDS < end)); do
    sleep 2
    if [[ $resize == yes ]]; then
      step=$(((step + 1) % 3))
      case $step in
        0) xdotool windowsize "$window" 640 480 ;;
        1) xdotool windowsize "$window" 1280 960 ;;
        2) xdotool windowsize "$window" 1000 700 ;;
      esac
    fi
  done
  if [[ $kind == wine ]]; then
    # The space bar ends the run, which writes the log's last line; without a window manager
    # the keys go to the window under the pointer.
    xdotool mousemove --window "$window" 10 10 key space
  else
    kill -TERM "$pid"
  fi
  wait "$pid" || true
  # The frame finished as the run was ended never had its refresh.
  awk '$1 == "made" { $2 = $2 - 1 } { print }' "$log" >"$log.cut"
  report "$label" "$log.cut"
}

if [[ $kind == page ]]; then
  site=$(realpath "$program")
  (cd tests/web && node ../../bench/web/pacing.mjs "$site" "$seconds" "$fps") >"$work/page.log"
  awk '$1 == "made" { $2 = $2 - 1 } { print }' "$work/page.log" >"$work/page.log.cut"
  report "page steady" "$work/page.log.cut"
  exit 0
fi
run steady no
run "resize every 2s" yes
