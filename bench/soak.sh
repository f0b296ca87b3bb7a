#!/usr/bin/env bash
# A long headless run through the display and both screens, its resident memory sampled
# every second; prints the smallest and largest sample and their spread. The goal is a flat
# line: within 1 % from the first second to the last.
# Usage: bench/soak.sh [seconds, default 60] [program, default build/release/chromaswirler]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
program=${2:-build/release/chromaswirler}
[[ -x $program ]] || { echo "soak: no program at $program (build it first)" >&2; exit 1; }

# One round: a pattern ended by a key, the configuration screen with a few settings stepped
# (mirror mode, palette type), the pattern selection screen with patterns switched, and the
# display again (a cursor key there ends its pattern like any other key; its second character
# ends the next one). Repeated for as long as an argument may be (the kernel takes 128 KB): about
# a minute of rounds on the development machine. After them the display goes on by its timer
# (a frame limit far away keeps the run from ending when the keys are used up) until the
# soak ends it with SIGTERM.
round='aO2]]\sP]x]]x\sb\0H'
keys=""
for ((i = 0; i < 6000; i++)); do keys+=$round; done

start=$(date +%s)
"$program" --headless --fps 0 --seed 1 --frames 4000000000 --keys "$keys" Quotes:Off Timer:1 \
  >/dev/null &
pid=$!
samples=()
for ((i = 0; i < seconds; i++)); do
  sleep 1
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  if [[ -z $rss ]]; then
    echo "soak: the run ended after $i s, before the soak did" >&2
    break
  fi
  samples+=("$rss")
done
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
[[ ${#samples[@]} -gt 0 ]] || { echo "soak: no sample" >&2; exit 1; }

printf '%s\n' "${samples[@]}" | awk -v secs="$(( $(date +%s) - start ))" -v status="$status" '
  NR == 1 { min = $1; max = $1 }
  { if ($1 < min) min = $1; if ($1 > max) max = $1; n++ }
  END {
    printf "soak: %d samples over %d s, resident memory min %d kB, max %d kB, spread %.2f %%\n",
           n, secs, min, max, 100 * (max - min) / min
    printf "soak: ended by SIGTERM with exit code %d\n", status
    exit (status != 0 || (max - min) > min / 100)
  }'
