#!/usr/bin/env bash
# Builds Chromaswirler (Release) and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCHROMASWIRLER_TESTS=OFF -DCHROMASWIRLER_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target chromaswirler >/dev/null
exec build/chromaswirler "$@"
