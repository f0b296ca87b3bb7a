#!/usr/bin/env bash
# The program never keeps the screen saver or the locker away: under a session bus of its own,
# neither a run in the program's own window nor one in a host window sends Inhibit to
# org.freedesktop.ScreenSaver. A control run, with SDL told by its environment variable to
# inhibit as it does by default, shows that the watch sees such a call.
# Usage: no_inhibit.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" || "${IN_TEST_SESSION:-}" != 1 ]]; then
  exec env IN_TEST_SESSION=1 dbus-run-session -- "$0" "$@"
fi
source "$here/lib.sh"
work=$(mktemp -d)
trap 'stop_xvfb; kill ${MONITOR:-} 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb

dbus-monitor --session "type='method_call',interface='org.freedesktop.ScreenSaver'" >"$work/calls" 2>&1 &
MONITOR=$!
sleep 0.5

# Runs the program for a second and a half, then ends it as a daemon does.
run() {
  "$build/chromaswirler" "$@" Quotes:Off >/dev/null 2>"$work/err" &
  local pid=$!
  sleep 1.5
  kill -TERM "$pid"
  wait "$pid" || fail "$* ended with $? ($(cat "$work/err"))"
}
inhibits() { grep -c "member=Inhibit" "$work/calls" || true; }

run --window
run
run --root
[[ $(inhibits) == 0 ]] || fail "Inhibit was sent: $(grep -A3 member=Inhibit "$work/calls")"

# The control: SDL's own default, which its environment variable brings back.
SDL_VIDEO_ALLOW_SCREENSAVER=0 run --window
sleep 0.3
[[ $(inhibits) -ge 1 ]] || fail "the watch saw no Inhibit even from a run that sends one"
echo "no Inhibit from the program; the control run's Inhibit was seen"
