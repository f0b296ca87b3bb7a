#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a fixed number of inputs (about half a
# minute each, all at once), starting from the committed seeds and the cases of every fault
# found so far (fuzz/corpus/*). A crash stops the script with the input that caused it;
# commit that input under fuzz/corpus/NAME/ and a test for it.
# Usage: fuzz/run.sh [number of runs, default 400000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-400000}
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readonly names=(command_line key_script temporary_name page_address screensaver_command)
pids=()
for name in "${names[@]}"; do
  mkdir -p "$work/$name"
  # New inputs go into the scratch folder; the committed seeds stay as they are.
  build-fuzz/${name}_fuzzer -runs="$runs" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/$name-" "$work/$name" "fuzz/corpus/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -E 'DONE' "$work/$name.log" | tail -1)"
  else
    status=1
    echo "$name: FAILED"
    tail -40 "$work/$name.log"
    ls "$work"/"$name"-* 2>/dev/null && cp "$work"/"$name"-* . && echo "(the input is in $(pwd))"
  fi
done
exit $status
