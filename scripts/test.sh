#!/usr/bin/env bash
# Builds everything and runs every test, each build from its preset in CMakePresets.json
# (build/<preset>), all with warnings as errors:
#   release  g++, Release: every test, the window tests under Xvfb included; then the install
#            and the Debian package, and the check that no run keeps the screen saver away
#   asan     g++, Debug, AddressSanitizer and UndefinedBehaviorSanitizer: every test but the
#            window tests (the X libraries are not built with the sanitizers)
#   tsan     clang++, -O2, ThreadSanitizer: the second compiler over everything, benchmarks
#            included, and every test under ThreadSanitizer, the window tests included (the
#            field on all cores, the window's event handling and presentation, the signals)
# (The clang preset, clang++ without a sanitizer, is left out: the tsan build already compiles
# and tests everything with clang++, and a build more would cost two minutes on two cores.)
# after the check that every include points down the layers and the format check, and before
# the fuzzers and the web tests. Each stage says what it cost.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

stage() {
  echo "== $1"
  stage_start=$SECONDS
}
stage_done() {
  echo "== $1 took $((SECONDS - stage_start)) s"
}
# Builds and tests a preset; further arguments go to its configuration.
build_and_test() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
}

stage layers
tools/check_layers.sh
stage_done layers

stage format
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp' 2>/dev/null || true)
if [[ -n "$files" ]]; then
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files
fi
stage_done format

stage "windows build"
# Cross-built with mingw-w64, its unit tests run under wine; its windows are tested under
# wine by the release build's tests below, and its pictures compared with the Linux build's.
JOBS=$jobs scripts/windows.sh test
stage_done windows

stage "release build and tests"
build_and_test release -DCHROMASWIRLER_WINDOWS_DIR="$PWD/build-windows"
WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all JOBS=$jobs \
  tests/windows/same_pictures.sh build/release/chromaswirler build-windows/chromaswirler.exe
stage_done release

stage "install and package"
tests/scripts/install_check.sh build/release
stage_done "install and package"

stage "no Inhibit of the screen saver"
tests/scripts/no_inhibit.sh build/release
stage_done "no Inhibit"

for preset in asan tsan; do
  stage "$preset build and tests"
  build_and_test "$preset"
  stage_done "$preset"
done

stage fuzz
# The command line and --keys under libFuzzer, a fixed number of inputs each (about 30 s).
fuzz/run.sh
stage_done fuzz

stage web
scripts/test_web.sh build/release
stage_done web
