#!/usr/bin/env bash
# Tries tools/check_layers.sh on a copy of the tree: the tree as it is passes, and each planted
# include that breaks the order is caught with its own line. Usage: tests/scripts/check_layers_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools"
cp tools/check_layers.sh "$work/tools/"
cp -r src tests "$work/"

"$work/tools/check_layers.sh" >/dev/null || { echo "the tree as it is does not pass"; exit 1; }

failures=0
# Each case: the file planted (relative to the copy), the include it holds, and what the
# check must say about it.
while IFS='|' read -r file include expected; do
    [[ -z "$file" ]] && continue
    mkdir -p "$(dirname "$work/$file")"
    printf '#include "%s"\n' "$include" >>"$work/$file"
    status=0
    output=$("$work/tools/check_layers.sh" 2>&1) || status=$?
    # The copy as it was, for the next case.
    if [[ -e "$file" ]]; then cp "$file" "$work/$file"; else rm "$work/$file"; fi
    if ((status == 0)); then
        echo "FAIL: $file including $include passed"
        failures=$((failures + 1))
    elif [[ "$output" != *"$expected"* ]]; then
        echo "FAIL: $file including $include: wanted \"$expected\", got:"
        echo "$output"
        failures=$((failures + 1))
    fi
done <<'CASES'
src/platform/sdl/sdl_keys.cpp|mirror/display_cycle.h|platform/sdl includes "mirror/display_cycle.h" of mirror, a layer above it
src/platform/sdl/sdl_keys.cpp|export/png_compressed.h|platform/sdl includes "export/png_compressed.h" of export, a layer above it
src/platform/win32/win32_keys.cpp|video/surface.h|platform/win32 includes "video/surface.h" of video, a layer above it
src/platform/sdl/sdl_keys.cpp|platform/win32/win32_keys.h|platform/sdl includes "platform/win32/win32_keys.h" of platform/win32, a layer above it or beside it
src/platform/wayland/wayland_machine.cpp|shell/options.h|platform/wayland includes "shell/options.h" of shell, a layer above it
src/platform/machine.cpp|platform/sdl/sdl_keys.h|platform includes "platform/sdl/sdl_keys.h" of platform/sdl, a layer above it
src/video/surface.cpp|platform/sdl/sdl_keys.h|video includes "platform/sdl/sdl_keys.h" of the back end platform/sdl; only main chooses one
src/shell/program_run.cpp|platform/headless/headless_machine.h|shell includes "platform/headless/headless_machine.h" of the back end platform/headless; only main chooses one
src/export/gallery.cpp|shell/options.h|export includes "shell/options.h" of shell, a layer above it
CASES

# main may choose any back end.
printf '#include "platform/web/web_keys.h"\n' >>"$work/src/main.cpp"
"$work/tools/check_layers.sh" >/dev/null || { echo "FAIL: main may include a back end"; failures=$((failures + 1)); }

if ((failures > 0)); then
    echo "check_layers_test: $failures failure(s)"
    exit 1
fi
echo "check_layers_test: every planted break caught"
