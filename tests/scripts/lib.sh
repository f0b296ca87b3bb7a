# Shared by the test scripts: a virtual X server of the script's own, and failing loudly.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display (the server picks it) and exports DISPLAY; stopped on exit.
start_xvfb() {
  local size=${1:-1024x768x24} fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 10 number <"$fifo" || fail "Xvfb did not start"
  rm -f "$fifo"
  export DISPLAY=":$number"
}

stop_xvfb() {
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}
