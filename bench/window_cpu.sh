#!/usr/bin/env bash
# What showing the picture in a window costs: the program's and the X server's CPU, in cores,
# in windows of 640x480, 1280x960 and 1920x1080 (sized by xdotool) at 60 frames a second, for
# each renderer path and each program given, all of one size running side by side (each on an
# X server of its own, no window manager) so that they share the machine's load; then the
# time from the start of the process to the first picture in a window of the default size on
# a server of that size, the median of a few starts.
#
# Usage: bench/window_cpu.sh [-s SECONDS] [-r "auto surface software opengl"] [-z "WxH ..."]
#                            [-n STARTS] [-k KEY] [LABEL=PROGRAM ...]
# -k presses the key (xdotool's name) in each window once it is sized: -k O measures the
# configuration screen instead of the patterns.
# Without programs it measures build/release/chromaswirler. A renderer that a program does not know
# shows as "-". Needs Xvfb and build/release/chromaswirler_first_picture (built with the benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=15
renderers="auto surface software opengl"
sizes="640x480 1280x960 1920x1080"
starts=7
press=
while getopts "s:r:z:n:k:" option; do
  case $option in
    s) seconds=$OPTARG ;;
    r) renderers=$OPTARG ;;
    z) sizes=$OPTARG ;;
    n) starts=$OPTARG ;;
    k) press=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programs=("$@")
[[ ${#programs[@]} -eq 0 ]] && programs=("now=build/release/chromaswirler")
probe=build/release/chromaswirler_first_picture
[[ -x $probe ]] || { echo "build $probe first (benchmarks on)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo x; }

# Starts an Xvfb of the size; sets server_pid and server_display.
start_server() {
  local size=$1 fd_file
  fd_file=$(mktemp -p "$work")
  local width=${size%x*} height=${size#*x}
  Xvfb -displayfd 3 -screen 0 "$((width + 64))x$((height + 64))x24" -wr -nolisten tcp 3>"$fd_file" 2>/dev/null &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 200); do [[ -s $fd_file ]] && break; sleep 0.02; done
  server_display=":$(head -n1 "$fd_file")"
}

run_arguments() {
  local renderer=$1
  local arguments=(--window Quotes:Off Timer:59 Pattern:0 --seed 1 --fps 60)
  [[ $renderer != auto ]] && arguments+=(--renderer "$renderer")
  echo "${arguments[@]}"
}

printf '%-10s %-8s %-10s %10s %10s %12s\n' size program renderer "program" "X server" "first ms"
for size in $sizes; do
  declare -A program_pid=() x_pid=() start_program=() start_x=() display_of=()
  keys=()
  for entry in "${programs[@]}"; do
    label=${entry%%=*}
    binary=${entry#*=}
    for renderer in $renderers; do
      key="$label/$renderer"
      keys+=("$key")
      start_server "$size"
      x_pid[$key]=$server_pid
      # shellcheck disable=SC2046
      DISPLAY=$server_display "$binary" $(run_arguments "$renderer") >/dev/null 2>&1 &
      program_pid[$key]=$!
      pids+=("$!")
      display_of[$key]=$server_display
    done
  done
  for key in "${keys[@]}"; do
    if window=$(DISPLAY=${display_of[$key]} timeout 10 xdotool search --sync --onlyvisible --name '^Chromaswirler( - |$)' 2>/dev/null | head -n1) && [[ -n $window ]]; then
      DISPLAY=${display_of[$key]} xdotool windowsize "$window" "${size%x*}" "${size#*x}"
      [[ -n $press ]] && DISPLAY=${display_of[$key]} xdotool key --window "$window" "$press"
    fi
  done
  sleep 3
  for key in "${keys[@]}"; do
    start_program[$key]=$(cpu_ticks "${program_pid[$key]}")
    start_x[$key]=$(cpu_ticks "${x_pid[$key]}")
  done
  sleep "$seconds"
  declare -A cores_program=() cores_x=()
  for key in "${keys[@]}"; do
    end_program=$(cpu_ticks "${program_pid[$key]}")
    end_x=$(cpu_ticks "${x_pid[$key]}")
    if [[ ${start_program[$key]} == x || $end_program == x ]]; then
      cores_program[$key]=-
      cores_x[$key]=-
    else
      cores_program[$key]=$(awk -v a="${start_program[$key]}" -v b="$end_program" -v t="$ticks" -v s="$seconds" 'BEGIN{printf "%.3f", (b-a)/t/s}')
      cores_x[$key]=$(awk -v a="${start_x[$key]}" -v b="$end_x" -v t="$ticks" -v s="$seconds" 'BEGIN{printf "%.3f", (b-a)/t/s}')
    fi
    kill "${program_pid[$key]}" "${x_pid[$key]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  pids=()

  # The first picture, one start at a time on a fresh server of the size.
  for key in "${keys[@]}"; do
    label=${key%%/*}
    renderer=${key#*/}
    binary=
    for entry in "${programs[@]}"; do [[ ${entry%%=*} == "$label" ]] && binary=${entry#*=}; done
    times=()
    if [[ ${cores_program[$key]} != - ]]; then
      start_server "$size"
      for _ in $(seq "$starts"); do
        # shellcheck disable=SC2046
        if t=$("$probe" "$server_display" 3000 "$(realpath "$binary")" $(run_arguments "$renderer") 2>/dev/null); then
          times+=("$t")
        fi
        sleep 0.1
      done
      kill "$server_pid" 2>/dev/null || true
      wait "$server_pid" 2>/dev/null || true
    fi
    first=-
    if [[ ${#times[@]} -gt 0 ]]; then
      first=$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}')
    fi
    printf '%-10s %-8s %-10s %10s %10s %12s\n' "$size" "$label" "$renderer" \
      "${cores_program[$key]}" "${cores_x[$key]}" "$first"
  done
  unset program_pid x_pid start_program start_x cores_program cores_x display_of
done
