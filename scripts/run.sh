#!/usr/bin/env bash
# Builds Chromaswirler (Release, the "run" preset: build/run) and runs it with the given
# arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run -j"$(nproc)" >/dev/null
exec build/run/chromaswirler "$@"
