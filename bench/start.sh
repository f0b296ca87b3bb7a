#!/usr/bin/env bash
# Whole-process start costs where no window is needed, the mean of many runs in milliseconds:
# --version, a headless run of one frame of pattern 0 written as a PNG, and the 69 fields
# each written by a process of its own (in sequence); with the number of shared libraries
# each program loads.
#
# Usage: bench/start.sh [-n RUNS] [LABEL=PROGRAM ...]   (default now=build/release/chromaswirler)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=100
while getopts "n:" option; do
  case $option in
    n) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programs=("$@")
[[ ${#programs[@]} -eq 0 ]] && programs=("now=build/release/chromaswirler")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Mean milliseconds of `runs` runs of the command; NUMBER in it becomes the run's number.
mean_ms() {
  local start end i
  start=$(date +%s%N)
  for i in $(seq "$runs"); do "${@//NUMBER/$i}" >/dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" -v n="$runs" 'BEGIN{printf "%.2f", (b-a)/1e6/n}'
}

all_fields() {
  local binary=$1
  for p in $(seq 0 68); do
    "$binary" --headless --frames 1 Mirror:9 Static:0 Quotes:Off "Pattern:$p" --png "$work/p$p.png" >/dev/null
  done
}

# The headless picture twice: into a new file each run, and over the file of the run before
# (which is synced before it replaces it).
printf '%-10s %10s %12s %14s %18s %14s\n' program libraries "--version" "png new file" "png over earlier" "69 fields"
for entry in "${programs[@]}"; do
  label=${entry%%=*}
  binary=${entry#*=}
  libraries=$(ldd "$binary" | wc -l)
  version=$(mean_ms "$binary" --version)
  rm -f "$work"/new-*.png
  png_new=$(mean_ms "$binary" --headless --frames 1 Pattern:0 Quotes:Off --png "$work/new-NUMBER.png")
  png_over=$(mean_ms "$binary" --headless --frames 1 Pattern:0 Quotes:Off --png "$work/one.png")
  start=$(date +%s%N)
  all_fields "$binary"
  end=$(date +%s%N)
  fields=$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.0f ms", (b-a)/1e6}')
  printf '%-10s %10s %12s %14s %18s %14s\n' "$label" "$libraries" "$version" "$png_new" "$png_over" "$fields"
done
