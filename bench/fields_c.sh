#!/usr/bin/env bash
# The 69 fields exported as 69 separate processes of the program (as a script exporting the
# gallery field by field would), against a straightforward single-threaded C program that
# computes them in long double and writes each with libpng's defaults (bench/tools/fields_c.c):
# wall time of each, best of RUNS, and the check that both wrote the same pixels.
#
# Usage: bench/fields_c.sh [-n RUNS] [PROGRAM]   (default 5 runs, build/release/chromaswirler)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
while getopts "n:" option; do
  case $option in
    n) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
binary=${1:-build/release/chromaswirler}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/c" "$work/program"
cc -std=c11 -O2 bench/tools/fields_c.c -o "$work/fields_c" -lpng -lm

now_ns() { date +%s%N; }

program_fields() {
  for p in $(seq 0 68); do
    "$binary" --headless --frames 1 Mirror:9 Static:0 Quotes:Off "Pattern:$p" \
      --png "$work/program/p$p.png" >/dev/null
  done
}

best_c=""
best_program=""
for _ in $(seq "$runs"); do
  rm -f "$work"/c/*.png "$work"/program/*.png
  start=$(now_ns)
  "$work/fields_c" "$work/c"
  c=$(( $(now_ns) - start ))
  start=$(now_ns)
  program_fields
  program=$(( $(now_ns) - start ))
  [[ -z $best_c || $c -lt $best_c ]] && best_c=$c
  [[ -z $best_program || $program -lt $best_program ]] && best_program=$program
done
"$work/fields_c" --check "$work/program"
size_c=$(cat "$work"/c/*.png | wc -c)
size_program=$(cat "$work"/program/*.png | wc -c)
awk -v c="$best_c" -v p="$best_program" -v sc="$size_c" -v sp="$size_program" 'BEGIN {
  printf "%-34s %9s %12s\n", "", "wall ms", "bytes"
  printf "%-34s %9.0f %12d\n", "C program, one process", c / 1e6, sc
  printf "%-34s %9.0f %12d\n", "chromaswirler, 69 processes", p / 1e6, sp
  printf "69 processes take %.2f of the C program'"'"'s time (goal: at most 0.5); same pixels\n", p / c
}'
