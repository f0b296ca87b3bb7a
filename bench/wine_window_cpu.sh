#!/usr/bin/env bash
# What the Windows build's window costs under wine: the CPU of the program's process, in
# cores, in a window of the size (1280x960 unless -z) at 60 frames a second, for each program
# given, all running side by side (each on an X server of its own, no window manager) so that
# they share the machine's load; then the X servers' own CPU, and the one wine server's, which
# all of them share.
#
# Usage: bench/wine_window_cpu.sh [-s SECONDS] [-z WxH] [-k KEY] [-S] [LABEL=PROGRAM ...]
# -k presses the key (xdotool's name) in the window once it is sized: -k O measures the
# configuration screen. It takes one program: the programs share one wine server, and a wine
# server gives keys to one foreground window only. -S runs each program as the screensaver
# (PROGRAM.scr /s, pattern 0 from the settings file) over a screen of the size instead of in
# a window. Without programs it measures build-windows/chromaswirler.exe (with -S
# build-windows/chromaswirler.scr). It ends whatever else runs in the wine prefix
# (WINEPREFIX, else the build's) before and after: the wine server must be its own. The X
# servers take free display numbers of their own choosing (-displayfd), and the wine server
# measured is the one of this prefix, found by its directory, not any other user's or
# prefix's on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=15
size=1280x960
press=
saver=
while getopts "s:z:k:S" option; do
  case $option in
    s) seconds=$OPTARG ;;
    z) size=$OPTARG ;;
    k) press=$OPTARG ;;
    S) saver=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  programs=("now=build-windows/chromaswirler.exe")
  [[ -n $saver ]] && programs=("now=build-windows/chromaswirler.scr")
fi
if [[ -n $press && ${#programs[@]} -gt 1 ]]; then
  echo "-k takes one program" >&2
  exit 2
fi

export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
work=$(mktemp -d)
pids=()
settings=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Chromaswirler/settings.txt
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  # The user's screensaver settings as they were.
  if [[ -n $saver ]]; then
    if [[ -f $work/settings.txt ]]; then cp "$work/settings.txt" "$settings"; else rm -f "$settings"; fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -n $saver ]]; then
  mkdir -p "$(dirname "$settings")"
  [[ -f $settings ]] && cp "$settings" "$work/settings.txt"
  printf 'Pattern:0\r\nTimer:59\r\nQuotes:Off\r\n' >"$settings"
fi

# The wine server of this prefix: it works in a folder server-DEV-INODE (in /tmp/.wine-UID,
# or a temporary folder of wine's), named for the prefix's device and inode in hex, which no
# other prefix on the machine has.
prefix_server() {
  local dir pid
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep -u "$(id -u)" wineserver || true); do
    if [[ $(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)") == "$dir" ]]; then
      echo "$pid"
      return
    fi
  done
}

ticks=$(getconf CLK_TCK)
cpu_ticks() { [[ -n $1 ]] || { echo x; return; }; awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo x; }
cores() { awk -v a="$1" -v b="$2" -v t="$ticks" -v s="$seconds" 'BEGIN{printf "%.3f", (b-a)/t/s}'; }

declare -A program_pid=() x_pid=() display_of=() window_of=()
width=${size%x*}
height=${size#*x}
for entry in "${programs[@]}"; do
  label=${entry%%=*}
  binary=$(realpath "${entry#*=}")
  fd_file=$(mktemp -p "$work")
  screen="$((width + 64))x$((height + 64))"
  [[ -n $saver ]] && screen=$size  # the screensaver covers the whole screen
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -wr -nolisten tcp 3>"$fd_file" 2>/dev/null &
  x_pid[$label]=$!
  pids+=("$!")
  for _ in $(seq 200); do [[ -s $fd_file ]] && break; sleep 0.02; done
  display_of[$label]=":$(head -n1 "$fd_file")"
  if [[ -z ${server_started:-} ]]; then
    server_started=1
    # A wine server of its own, started on the first X server: wine takes the screen's size
    # from the X server it started on, and a wine server left from another screen would keep
    # the windows within that one's size. Its services start before the programs, so that
    # none of them pays for them.
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p 10 2>/dev/null || true
    DISPLAY=${display_of[$label]} wine cmd /c exit >/dev/null 2>&1 || true
    server=$(prefix_server)
    [[ -n $server ]] || echo "no wine server of $WINEPREFIX found" >&2
  fi
  # Wine runs the program in the process it was started as.
  if [[ -n $saver ]]; then
    DISPLAY=${display_of[$label]} wine "$binary" /s >/dev/null 2>&1 &
  else
    DISPLAY=${display_of[$label]} wine "$binary" --window Quotes:Off Timer:59 Pattern:0 --seed 1 --fps 60 >/dev/null 2>&1 &
  fi
  program_pid[$label]=$!
  pids+=("$!")
done
for entry in "${programs[@]}"; do
  label=${entry%%=*}
  [[ -n $saver ]] && break  # the screensaver sizes itself to the screen
  if window=$(DISPLAY=${display_of[$label]} timeout 20 xdotool search --sync --onlyvisible --name '^Chromaswirler$' 2>/dev/null | head -n1) && [[ -n $window ]]; then
    # At the corner, or the window would reach past the screen, which wine does not allow.
    DISPLAY=${display_of[$label]} xdotool windowmove "$window" 0 0
    DISPLAY=${display_of[$label]} xdotool windowsize "$window" "$width" "$height"
    window_of[$label]=$window
  fi
done
if [[ -n $press ]]; then
  sleep 1 # wine takes a key only once the window has settled
  for label in "${!window_of[@]}"; do
    DISPLAY=${display_of[$label]} xdotool key --window "${window_of[$label]}" "$press"
  done
fi
sleep 3
declare -A start_program=() start_x=()
for entry in "${programs[@]}"; do
  label=${entry%%=*}
  start_program[$label]=$(cpu_ticks "${program_pid[$label]}")
  start_x[$label]=$(cpu_ticks "${x_pid[$label]}")
done
start_server=$(cpu_ticks "$server")
sleep "$seconds"
end_server=$(cpu_ticks "$server")

printf '%-10s %-12s %10s %10s\n' size program program "X server"
for entry in "${programs[@]}"; do
  label=${entry%%=*}
  end_program=$(cpu_ticks "${program_pid[$label]}")
  end_x=$(cpu_ticks "${x_pid[$label]}")
  if [[ ${start_program[$label]} == x || $end_program == x ]]; then
    printf '%-10s %-12s %10s %10s\n' "$size" "$label" - -
  else
    printf '%-10s %-12s %10s %10s\n' "$size" "$label" "$(cores "${start_program[$label]}" "$end_program")" \
      "$(cores "${start_x[$label]}" "$end_x")"
  fi
done
if [[ $start_server != x && $end_server != x ]]; then
  echo "wine server, shared: $(cores "$start_server" "$end_server")"
fi
