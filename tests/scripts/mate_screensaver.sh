#!/usr/bin/env bash
# The installed package under the real mate-screensaver: the daemon, run as a throwaway user
# under a session bus of its own on an Xvfb screen, looks up the theme
# "screensavers-chromaswirler" in the installed entry, starts the program in its window when
# activated (the screen then shows an animated picture of many colours), and the program is
# gone soon after --deactivate.
#
# mate-screensaver finds a hack's program by its bare name only in its own hack folders
# (/usr/libexec/xscreensaver among them), never on PATH, so this runs against the package as
# dpkg installed it: tests/scripts/install_check.sh calls it between dpkg -i and dpkg -r.
# Usage: mate_screensaver.sh   (as root, with the package installed)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"

[[ $(id -u) -eq 0 ]] || fail "run as root: the daemon runs as a throwaway user of its own"
[[ -x /usr/libexec/xscreensaver/chromaswirler && -f /usr/share/applications/screensavers/chromaswirler.desktop ]] ||
  fail "the chromaswirler package is not installed"
for tool in mate-screensaver mate-screensaver-command dbus-daemon gsettings setpriv xwd python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh test installs it)"
done

user=chromaswirler-saver
id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
uid=$(id -u "$user")
work=$(mktemp -d)
chmod 755 "$work"
mkdir "$work/home"
chown "$user:" "$work/home"
bus="$work/home/bus"
log="$work/daemon.log"

# The processes of the throwaway user, by id (it runs nothing but what this test starts).
user_processes() { ps -u "$uid" -o pid=,comm= 2>/dev/null | awk '$2 != "" {print}' || true; }
cleanup() {
  set +e
  [[ -n ${daemon_pid:-} ]] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
  [[ -n ${bus_pid:-} ]] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  stop_xvfb
  [[ -n ${KEEP_LOG:-} ]] && cp "$log" "$KEEP_LOG"
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 640x480x24
# A command line, not a function, so that $! of a background start is the program itself.
as=(setpriv --reuid="$uid" --regid="$(id -g "$user")" --clear-groups
  env -i DISPLAY="$DISPLAY" HOME="$work/home" PATH=/usr/bin:/bin XDG_CURRENT_DESKTOP=MATE
  DBUS_SESSION_BUS_ADDRESS="unix:path=$bus" NO_AT_BRIDGE=1)
as_user() { "${as[@]}" "$@"; }
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}
program_running() { pgrep -u "$uid" -x chromaswirler >/dev/null; }

"${as[@]}" dbus-daemon --session --nofork --address="unix:path=$bus" >/dev/null 2>&1 &
bus_pid=$!
wait_for 10 test -S "$bus" || fail "the session bus did not start"
# As a user would choose it in mate-screensaver-preferences: this one theme, no lock.
as_user gsettings set org.mate.screensaver mode single
as_user gsettings set org.mate.screensaver themes "['screensavers-chromaswirler']"
as_user gsettings set org.mate.screensaver lock-enabled false
as_user gsettings set org.mate.screensaver idle-activation-enabled false

"${as[@]}" mate-screensaver --no-daemon --debug >"$log" 2>&1 &
daemon_pid=$!
wait_for 10 as_user mate-screensaver-command --query >/dev/null 2>&1 ||
  fail "mate-screensaver did not come up: $(cat "$log")"
as_user mate-screensaver-command --activate >/dev/null || fail "--activate was refused"
wait_for 10 program_running || fail "the daemon did not start the program: $(grep -i 'theme\|job' "$log")"
# The theme was found in the installed entry: its command is the entry's own.
grep -q "Setting command for job: 'chromaswirler --root'" "$log" ||
  fail "the theme lookup did not give the entry's command: $(grep -i 'theme\|command for' "$log")"
if grep -q "Could not find information for theme" "$log"; then fail "the theme was not found"; fi

# The picture: many colours over the screen, and moving (the colour registers rotate), where
# a daemon that finds no theme shows black.
colours_of() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, width, height, byte_order, bpp, stride, ncolours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
if bpp != 32:
    sys.exit(f"unexpected {bpp} bits a pixel")
pixels = data[header_size + 12 * ncolours:]
order = "<" if byte_order == 0 else ">"
seen = set()
for y in range(height):
    row = pixels[y * stride:y * stride + 4 * width]
    seen.update(v & 0xFFFFFF for v in struct.unpack(f"{order}{width}I", row))
print(len(seen))
EOF
}
shown() {
  xwd -root -silent >"$work/shot.xwd" 2>/dev/null || return 1
  [[ $(colours_of "$work/shot.xwd") -ge 64 ]]
}
wait_for 10 shown || fail "the screen never showed a picture of many colours: $(tail -20 "$log")"
cp "$work/shot.xwd" "$work/first.xwd"
moved() { xwd -root -silent >"$work/shot.xwd" && ! cmp -s "$work/first.xwd" "$work/shot.xwd"; }
wait_for 5 moved || fail "the picture did not move"

as_user mate-screensaver-command --deactivate >/dev/null || fail "--deactivate was refused"
start=$(date +%s%N)
wait_for 5 bash -c "! pgrep -u $uid -x chromaswirler >/dev/null" || fail "the program outlived --deactivate"
echo "-- the program was gone $((($(date +%s%N) - start) / 1000000)) ms after --deactivate"
as_user mate-screensaver-command --exit >/dev/null 2>&1 || true
wait "$daemon_pid" 2>/dev/null || true
daemon_pid=
kill "$bus_pid"
wait "$bus_pid" 2>/dev/null || true
bus_pid=
wait_for 5 bash -c "[[ -z \$(ps -u $uid -o pid= 2>/dev/null) ]]" ||
  fail "left running as $user: $(user_processes)"
echo "mate-screensaver checks passed"
