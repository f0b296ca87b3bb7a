#!/usr/bin/env bash
# What --wallpaper costs, for several builds side by side: each program draws the wallpaper
# on a headless sway of its own (pixman, one output of 1920x1080 at 60 Hz unless -o), all at
# once, so that they share the machine's load; then the CPU of each program and of its sway,
# in cores, over the same seconds: as the scheduler counted it to the nanosecond
# (/proc/PID/task/*/schedstat), and as /proc/PID/stat's clock ticks say (what
# bench/wayland_cpu.sh reads; a program that wakes briefly at a steady rate can be charged
# whole ticks there, so that column reads higher). With -r the whole is done that many times, a fresh sway
# each time, so that the spread shows. Run it pinned (taskset) on a quiet machine.
# Sway refuses root: run as root, each sway and each program runs as the throwaway user the
# sway tests use (tests/wayland/sway_session.cpp).
#
# With -f the floor runs beside them over the same seconds: chromaswirler_shm_write_floor
# writing the bytes of the output's 4:3 picture into shared memory 30 times a second, by
# memset and by the scaler, and nothing else.
#
# Usage: bench/wayland_wallpaper_cpu.sh [-s SECONDS] [-r ROUNDS] [-o WxH] [-a "ARGS"] [-f] PROGRAM...
#   e.g. taskset -c 0-10 bench/wayland_wallpaper_cpu.sh -r 3 /tmp/before build/release/chromaswirler
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
rounds=1
size=1920x1080
extra=""
floor=""
while getopts "s:r:o:a:f" option; do
  case $option in
    s) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    o) size=$OPTARG ;;
    a) extra=$OPTARG ;;
    f) floor=build/release/chromaswirler_shm_write_floor ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || set -- build/release/chromaswirler
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done

user=chromaswirler-sway
if [[ $(id -u) -eq 0 ]] && ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
cores() { awk -v t="$1" -v s="$seconds" -v k="$ticks" 'BEGIN { printf "%.4f", t / k / s }'; }
# Nanoseconds on a processor, of every thread the process has now.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
exact() { awk -v n="$1" -v s="$seconds" 'BEGIN { printf "%.4f", n / 1e9 / s }'; }

# Starts a sway of its own and the program on it; sets sway_pid, program_pid and err.
start() {
  local program=$1
  local runtime
  runtime=$(mktemp -d -p "$work")
  printf 'output HEADLESS-1 resolution %s@60Hz\ndefault_border none\n' "$size" >"$runtime/config"
  [[ $(id -u) -eq 0 ]] && chown -R "$user" "$runtime"
  chmod 700 "$runtime"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$runtime/config" \
    >"$runtime/log" 2>&1 &
  sway_pid=$!
  pids+=("$sway_pid")
  for _ in $(seq 250); do
    compgen -G "$runtime/wayland-*.lock" >/dev/null && break
    sleep 0.02
  done
  local socket
  socket=$(basename "$(compgen -G "$runtime/wayland-*.lock")" .lock)
  # shellcheck disable=SC2086 # the extra arguments are words
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "${as_user[@]}" \
    "$program" Quotes:Off Timer:59 --seed 3 --wallpaper $extra >/dev/null 2>"$runtime/err" &
  program_pid=$!
  pids+=("$program_pid")
  err=$runtime/err
}

printf '%-5s %-48s %8s %8s %10s %10s\n' round program program sway "program*" "sway*"
echo "(* clock ticks of /proc/PID/stat)"
for round in $(seq "$rounds"); do
  declare -a p_pid s_pid errs before_p before_s before_pn before_sn
  for i in "${!programs[@]}"; do
    start "${programs[i]}"
    p_pid[i]=$program_pid
    s_pid[i]=$sway_pid
    errs[i]=$err
  done
  sleep 3  # the first field and the first pictures
  for i in "${!programs[@]}"; do
    before_p[i]=$(cpu_ticks "${p_pid[i]}")
    before_s[i]=$(cpu_ticks "${s_pid[i]}")
    before_pn[i]=$(cpu_ns "${p_pid[i]}")
    before_sn[i]=$(cpu_ns "${s_pid[i]}")
  done
  floor_out=()
  floor_pids=()
  if [[ -n $floor ]]; then
    width=${size%x*} height=${size#*x}
    picture_width=$((height * 4 / 3 < width ? height * 4 / 3 : width))
    picture_height=$((picture_width * 3 / 4))
    for mode in memset scaler; do
      floor_out+=("$work/floor-$mode")
      "$floor" "$mode" "$seconds" "$picture_width" "$picture_height" 30 >"$work/floor-$mode" &
      floor_pids+=("$!")
    done
  fi
  sleep "$seconds"
  for p in "${floor_pids[@]}"; do wait "$p" || true; done
  for out in "${floor_out[@]}"; do printf '%-5s floor: %s\n' "$round" "$(cat "$out")"; done
  for i in "${!programs[@]}"; do
    if ! kill -0 "${p_pid[i]}" 2>/dev/null; then
      printf '%-5s %-48s ended early: %s\n' "$round" "${programs[i]}" "$(head -c 200 "${errs[i]}")"
      continue
    fi
    pn=$(($(cpu_ns "${p_pid[i]}") - before_pn[i]))
    sn=$(($(cpu_ns "${s_pid[i]}") - before_sn[i]))
    p=$(($(cpu_ticks "${p_pid[i]}") - before_p[i]))
    s=$(($(cpu_ticks "${s_pid[i]}") - before_s[i]))
    printf '%-5s %-48s %8s %8s %10s %10s\n' "$round" "${programs[i]}" "$(exact $pn)" \
      "$(exact $sn)" "$(cores $p)" "$(cores $s)"
  done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
done
