#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a fixed number of inputs (about half a
# minute each, all at once), starting from the committed seeds and the cases of every fault
# found so far (fuzz/corpus/*). A crash stops the script with the input that caused it;
# commit that input under fuzz/corpus/NAME/ and a test for it.
# Usage: fuzz/run.sh [number of runs for every target; default: each target's own below]
set -euo pipefail
cd "$(dirname "$0")/.."
# Each target's runs, set so that each takes about half a minute: the parsers differ in speed
# by a factor of fifty (a window ID is a few characters, a settings file a few lines checked
# against the options).
declare -A runs=(
  [command_line]=400000
  [key_script]=400000
  [page_address]=400000
  [window_id]=4000000
  [screensaver_command]=1000000
  [saved_settings]=200000
  [saved_settings_round_trip]=200000
  [temporary_name]=400000
)
names=(command_line key_script page_address window_id screensaver_command saved_settings
  saved_settings_round_trip temporary_name)
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A pids
for name in "${names[@]}"; do
  mkdir -p "$work/$name"
  # New inputs go into the scratch folder; the committed seeds stay as they are.
  build-fuzz/${name}_fuzzer -runs="${1:-${runs[$name]}}" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/$name-" "$work/$name" "fuzz/corpus/$name" >"$work/$name.log" 2>&1 &
  pids[$name]=$!
done
status=0
for name in "${names[@]}"; do
  if wait "${pids[$name]}"; then
    echo "$name: $(grep -E 'DONE' "$work/$name.log" | tail -1)"
  else
    status=1
    echo "$name: FAILED"
    tail -40 "$work/$name.log"
    ls "$work"/"$name"-* 2>/dev/null && cp "$work"/"$name"-* . && echo "(the input is in $(pwd))"
  fi
done
exit $status
