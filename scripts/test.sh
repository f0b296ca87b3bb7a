#!/usr/bin/env bash
# Builds everything and runs every test, each build from its preset in CMakePresets.json
# (build/<preset>), all with warnings as errors. The stages, in the order CI runs them:
#   layers      every include points down the layers (tools/check_layers.sh), and the check
#               itself catches planted breaks
#   format      clang-format over the sources
#   windows     the Windows build cross-built with mingw-w64 (scripts/windows.sh), its unit
#               tests under wine
#   release     g++, Release: every test, the window tests under Xvfb and, once the windows
#               stage built it, the Windows build's windows under wine and its pictures against
#               the Linux build's
#   install     the install and the Debian package
#   no-inhibit  no run keeps the screen saver away
#   asan        g++, Debug, AddressSanitizer and UndefinedBehaviorSanitizer: every test but the
#               window tests (the X libraries are not built with the sanitizers)
#   tsan        clang++, -O2, ThreadSanitizer: the second compiler over everything, benchmarks
#               included, and every test under ThreadSanitizer, the window tests included (the
#               field on all cores, the window's event handling and presentation, the signals)
#   fuzz        the parsers under libFuzzer, a fixed number of inputs each
#   web         the WebAssembly build and the page in headless browsers
# (The clang preset, clang++ without a sanitizer, is left out: the tsan build already compiles
# and tests everything with clang++, and a build more would cost two minutes on two cores.)
#
# Usage: scripts/test.sh [--list] [STAGE...]
#   no stage    every stage, in the order above: what CI (.ci/run) runs
#   STAGE...    only these, in the order given (`scripts/test.sh release web`); a stage that
#               needs the release build (install, no-inhibit, web) builds it if it is missing
#   --list      names the stages and ends
# Each stage says what it cost.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly STAGES=(layers format windows release install no-inhibit asan tsan fuzz web)

if [[ "${1-}" == --list ]]; then
  printf '%s\n' "${STAGES[@]}"
  exit 0
fi
for chosen in "$@"; do
  if [[ " ${STAGES[*]} " != *" $chosen "* ]]; then
    echo "scripts/test.sh: no stage \"$chosen\"; the stages are: ${STAGES[*]}" >&2
    exit 2
  fi
done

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
# The release build for the stages that use it, when it was not made by the release stage.
need_release_build() {
  if [[ ! -x build/release/chromaswirler ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j"$jobs"
  fi
}

run_layers() {
  tools/check_layers.sh
  tests/scripts/check_layers_test.sh
}

run_format() {
  local files
  files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp' 2>/dev/null || true)
  if [[ -n "$files" ]]; then
    # shellcheck disable=SC2086
    clang-format --dry-run --Werror $files
  fi
}

run_windows() {
  # Cross-built with mingw-w64, its unit tests run under wine; its windows are tested under
  # wine by the release build's tests, and its pictures compared with the Linux build's.
  JOBS=$jobs scripts/windows.sh test
}

run_release() {
  if [[ -x build-windows/chromaswirler.exe ]]; then
    build_and_test release -DCHROMASWIRLER_WINDOWS_DIR="$PWD/build-windows"
    WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all JOBS=$jobs \
      tests/windows/same_pictures.sh build/release/chromaswirler build-windows/chromaswirler.exe
  else
    echo "(no build-windows/chromaswirler.exe: the wine tests wait for the windows stage)"
    build_and_test release -DCHROMASWIRLER_WINDOWS_DIR=
  fi
}

run_install() {
  need_release_build
  tests/scripts/install_check.sh build/release
}

run_no-inhibit() {
  need_release_build
  tests/scripts/no_inhibit.sh build/release
}

run_asan() {
  build_and_test asan
}

run_tsan() {
  build_and_test tsan
}

run_fuzz() {
  # The parsers under libFuzzer, a fixed number of inputs each (about 30 s).
  fuzz/run.sh
}

run_web() {
  need_release_build
  scripts/test_web.sh build/release
}

if (($# == 0)); then
  set -- "${STAGES[@]}"
fi
for chosen in "$@"; do
  stage "$chosen"
  "run_$chosen"
  stage_done "$chosen"
done
