#!/usr/bin/env bash
# The web tests: the WebAssembly build's digests of the tables, fields and static (run under
# node) against the native build's, then the page end to end in a headless Chromium and a
# headless Firefox ESR, side by side.
# Usage: scripts/test_web.sh NATIVE_BUILD_DIR   (a native build with the digests program)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?usage: scripts/test_web.sh NATIVE_BUILD_DIR}
scripts/web.sh

echo "== web: digests of the WebAssembly build against the native build"
# node 20 has its own fetch, which emscripten's generated JS of this version mistakes for a
# browser's; older nodes do not know the flag.
node_flags=()
if node --no-experimental-fetch -e '' 2>/dev/null; then node_flags=(--no-experimental-fetch); fi
wasm_digests=$(node "${node_flags[@]}" build-web/arithmetic_digests.js)
native_digests=$("$native/chromaswirler_arithmetic_digests")
# The first line names the arithmetic, which differs by design; every other line must agree.
if ! diff <(tail -n +2 <<<"$native_digests") <(tail -n +2 <<<"$wasm_digests"); then
  echo "FAIL: the WebAssembly build computes other tables, fields or static" >&2
  exit 1
fi
echo "$(head -1 <<<"$native_digests") and $(head -1 <<<"$wasm_digests"): the tables, all 69 fields and the static agree"

echo "== web: the page in a headless Chromium and a headless Firefox ESR"
# puppeteer-core of the committed lock file, without its own browser: Debian's chromium runs.
if [[ ! -d tests/web/node_modules/puppeteer-core ]] ||
   [[ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
expected=$(mktemp -d)
trap 'rm -rf "$expected"' EXIT
printf '%s\n' "$native_digests" >"$expected/digests.txt"
# The native program's two screens after the keys that the page is given too, the run
# ending on the screen when its keys are used up.
while read -r keys file; do
  "$native/chromaswirler" --headless --seed 5 --keys "$keys" --png "$expected/$file" Quotes:Off \
    Timer:59 >/dev/null
done <<'KEYS'
O config.png
P patterns.png
O29]xxxxx config-edited.png
P]]x]]]x patterns-edited.png
KEYS
# Each engine's report is printed whole once it is done, so that the two do not mix.
pids=()
for engine in chromium firefox; do
  (cd tests/web && ENGINE=$engine SITE="$PWD/../../build-web/site" \
     NATIVE_DIGESTS="$expected/digests.txt" NATIVE_SCREENS="$expected" \
     node --test --test-reporter=spec page_test.mjs record_test.mjs >"$expected/$engine.log" 2>&1) &
  pids+=($!)
done
status=0
for i in 0 1; do
  engine=$([[ $i == 0 ]] && echo chromium || echo firefox)
  wait "${pids[$i]}" || status=1
  echo "-- $engine"
  cat "$expected/$engine.log"
done
exit $status
