#!/usr/bin/env bash
# How long the Windows build takes to end under wine + Xvfb after the space bar, in
# milliseconds from the key: until the process is gone (what Windows sees), until its stdout
# reaches its end, and until its stderr does, for a few runs on a wine server started afresh.
#
# The last one is wine's, not the program's: the first program on a fresh wine server starts
# wine's own service processes (services.exe, explorer.exe /desktop, winedevice.exe, ...) and
# they, like the wine server itself, keep that program's stderr open until they end, about
# two seconds after the last program. A shell that waits for stderr's end (2>&1 | ...) waits
# for them. Started once beforehand, with stderr elsewhere, they hold nothing of a later run.
#
# Usage: bench/wine_exit.sh [BUILD_WINDOWS_DIR] [RUNS]
set -euo pipefail
out=$(realpath "${1:-build-windows}")
runs=${2:-3}
source "$(dirname "$0")/../tests/scripts/lib.sh"
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wineserver -k 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1344x1024x24
now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }

# Stamps the end of the stream read on stdin into the file.
stamp_end() { cat >/dev/null; now >"$1"; }

echo "ms after the space bar: process gone / stdout ended / stderr ended"
for warm in no yes; do
  wineserver -k 2>/dev/null || true
  wineserver -w
  if [[ $warm == yes ]]; then
    wineserver -p 2>/dev/null
    wine cmd /c exit >/dev/null 2>&1 # wine's services, started with stderr elsewhere
  fi
  for run in $(seq "$runs"); do
    [[ $warm == no ]] && { wineserver -k 2>/dev/null || true; wineserver -w; }
    mkfifo "$work/o" "$work/e"
    wine "$out/chromaswirler.exe" --window Quotes:Off Timer:59 >"$work/o" 2>"$work/e" &
    program=$!
    stamp_end "$work/o.end" <"$work/o" &
    readers=$!
    stamp_end "$work/e.end" <"$work/e" &
    readers="$readers $!"
    window=
    for _ in $(seq 400); do
      window=$(xdotool search --name '^Chromaswirler$' 2>/dev/null | head -n1) || true
      [[ -n $window ]] && break
      sleep 0.05
    done
    [[ -n $window ]] || fail "no window"
    sleep 1
    pressed=$(now)
    xdotool key --window "$window" space
    while kill -0 "$program" 2>/dev/null; do sleep 0.002; done
    gone=$(now)
    status=0
    wait "$program" || status=$?
    # shellcheck disable=SC2086
    wait $readers
    echo "$([[ $warm == yes ]] && echo "services started before" || echo "fresh wine server      ")" \
      "run $run: $(ms "$pressed" "$gone") / $(ms "$pressed" "$(cat "$work/o.end")")" \
      "/ $(ms "$pressed" "$(cat "$work/e.end")"), exit status $status"
    rm -f "$work"/o "$work"/e "$work"/*.end
  done
done
