#!/usr/bin/env bash
# Builds everything and runs every test: the Release build with warnings as errors, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the check that every include
# points down the layers, and the format check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

echo "== layers"
tools/check_layers.sh

echo "== format"
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp' 2>/dev/null || true)
if [[ -n "$files" ]]; then
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files
fi

echo "== release build"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DCHROMASWIRLER_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs")

echo "== install and package"
tests/scripts/install_check.sh build-test

echo "== no Inhibit of the screen saver"
tests/scripts/no_inhibit.sh build-test

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCHROMASWIRLER_WERROR=ON -DCHROMASWIRLER_SANITIZE=ON -DCHROMASWIRLER_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -LE 'slow|xvfb')

echo "== fuzz"
# The command line and --keys under libFuzzer, a fixed number of inputs each (about 30 s).
fuzz/run.sh

echo "== web"
scripts/test_web.sh build-test
