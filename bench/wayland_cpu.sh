#!/usr/bin/env bash
# What the display costs in a Wayland session, side by side: the program's, the compositor's
# and (on the X11 path) Xwayland's CPU, in cores, on headless sway (pixman, one 1920x1080
# output at 60 Hz), one sway for each path, all running at once so that they share the
# machine's load:
#   native-full     the native Wayland back end, full screen, 60 frames a second
#   native-window   the same in a tiled window (sway gives it the whole output)
#   xwayland-full   CHROMASWIRLER_BACKEND=x11: SDL on XWayland, full screen, 60 frames a second
#   xwayland-window the same in a tiled window
#   wallpaper       --wallpaper, at its 30 frames a second
# Sway refuses root: run as root, each sway and each program runs as the throwaway user the
# sway tests use (tests/wayland/sway_session.cpp), as a desktop's programs run as its user
# (Xwayland lets no other user in).
#
# Usage: bench/wayland_cpu.sh [-s SECONDS] [PROGRAM]   (default 15 s, build/release/chromaswirler)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=15
while getopts "s:" option; do
  case $option in
    s) seconds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
program=$(realpath "${1:-build/release/chromaswirler}")
user=chromaswirler-sway
if [[ $(id -u) -eq 0 ]] && ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# Starts a sway of its own; sets sway_pid and runtime (its XDG_RUNTIME_DIR).
start_sway() {
  runtime=$(mktemp -d -p "$work")
  printf 'output HEADLESS-1 resolution 1920x1080@60Hz\ndefault_border none\n' >"$runtime/config"
  [[ $(id -u) -eq 0 ]] && chown -R "$user" "$runtime"
  chmod 700 "$runtime"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$runtime/config" \
    >"$runtime/log" 2>&1 &
  sway_pid=$!
  pids+=("$sway_pid")
  for _ in $(seq 250); do
    compgen -G "$runtime/wayland-*.lock" >/dev/null && compgen -G "$runtime/sway-ipc.*" >/dev/null &&
      break
    sleep 0.02
  done
}

declare -A program_pid sway_of xwayland_of err_of display_of
start_path() {
  local name=$1
  shift
  start_sway
  local socket
  socket=$(basename "$(compgen -G "$runtime/wayland-*.lock")" .lock)
  local environment=(XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
    SWAYSOCK="$(compgen -G "$runtime/sway-ipc.*")")
  if [[ $name == xwayland-* ]]; then
    # The X display of sway's Xwayland, as sway gives it to the programs it starts.
    env "${environment[@]}" swaymsg exec "echo \$DISPLAY > $runtime/display" >/dev/null
    for _ in $(seq 250); do [[ -s $runtime/display ]] && break; sleep 0.02; done
    display_of[$name]=$(cat "$runtime/display")
    environment+=(DISPLAY="${display_of[$name]}" CHROMASWIRLER_BACKEND=x11)
  fi
  env -u DISPLAY "${environment[@]}" "${as_user[@]}" "$program" Quotes:Off Timer:59 --seed 3 "$@" \
    >/dev/null 2>"$runtime/err" &
  program_pid[$name]=$!
  pids+=("$!")
  sway_of[$name]=$sway_pid
  err_of[$name]=$runtime/err
}

start_path native-full
start_path native-window --window
start_path xwayland-full
start_path xwayland-window --window
start_path wallpaper --wallpaper
sleep 3  # the first field, the window's first pictures, Xwayland's start
# Sway starts its Xwayland when the first X client comes, detached from itself: found by the
# display it serves.
for name in "${!sway_of[@]}"; do
  xwayland_of[$name]=
  [[ -n ${display_of[$name]:-} ]] &&
    xwayland_of[$name]=$(pgrep -f "^Xwayland ${display_of[$name]}( |$)" | head -n1 || true)
done

declare -A before
for name in "${!program_pid[@]}"; do
  before[$name.program]=$(cpu_ticks "${program_pid[$name]}")
  before[$name.sway]=$(cpu_ticks "${sway_of[$name]}")
  [[ -n ${xwayland_of[$name]} ]] && before[$name.xwayland]=$(cpu_ticks "${xwayland_of[$name]}")
done
sleep "$seconds"
cores() { awk -v t="$1" -v s="$seconds" -v k="$ticks" 'BEGIN { printf "%.4f", t / k / s }'; }
printf '%-16s %8s %8s %8s %8s\n' path program sway Xwayland total
for name in native-full native-window xwayland-full xwayland-window wallpaper; do
  if ! kill -0 "${program_pid[$name]}" 2>/dev/null; then
    printf '%-16s ended early: %s\n' "$name" "$(head -c 200 "${err_of[$name]}")"
    continue
  fi
  p=$(($(cpu_ticks "${program_pid[$name]}") - before[$name.program]))
  s=$(($(cpu_ticks "${sway_of[$name]}") - before[$name.sway]))
  x=0
  [[ -n ${xwayland_of[$name]} ]] && x=$(($(cpu_ticks "${xwayland_of[$name]}") - before[$name.xwayland]))
  printf '%-16s %8s %8s %8s %8s\n' "$name" "$(cores $p)" "$(cores $s)" \
    "$([[ -n ${xwayland_of[$name]} ]] && cores $x || echo -)" "$(cores $((p + s + x)))"
done
