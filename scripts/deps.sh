#!/usr/bin/env bash
# Installs what the build needs on Debian 12, or says exactly what to install.
# Usage: scripts/deps.sh run|test|web|windows (test includes what the Windows build needs)
set -euo pipefail

# libwebp and libavcodec are for --webp and --mp4 (a build without them says so and exits 2);
# cgif codes the GIF recordings (giflib where it is missing).
run_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev libgif-dev
  libwebp-dev libavcodec-dev libavformat-dev libswscale-dev libcgif-dev
  console-setup-linux libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev)
# The page in the browser: emscripten and a native g++ with zlib for the font, dpkg-dev for
# Debian's giflib source (apt-get source, which needs a deb-src entry); its tests run
# the WebAssembly under node and the page in a headless Chromium and Firefox ESR driven by
# puppeteer-core.
web_packages=(emscripten g++ zlib1g-dev console-setup-linux python3 dpkg-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-apps clang-format
  clang libclang-rt-14-dev
  xscreensaver xscreensaver-data mate-screensaver x11-utils desktop-file-utils appstream libxml2-utils dbus
  lintian mandoc groff-base file util-linux passwd dpkg-dev
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  gifsicle python3-pil webp ffmpeg
  sway grim wtype swayidle xwayland weston openbox xcompmgr kwin-wayland libdbus-1-dev
  plasma-wayland-protocols
  "${web_packages[@]}" nodejs npm chromium firefox-esr)
windows_packages=(mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev
                  googletest nsis zip)

wanted=("${run_packages[@]}")
case "${1:-run}" in
  test) wanted+=("${test_packages[@]}" "${windows_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  windows) wanted+=("${windows_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  # npm comes with the nodejs of NodeSource's packages, which conflict with Debian's npm.
  if [[ "$p" == npm ]] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # One install at a time: builds and test runs side by side may each find something missing,
  # and a second apt-get would fail at once on the package manager's lock.
  exec 9>/var/lock/chromaswirler-deps.lock
  flock 9
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
