#!/usr/bin/env bash
# Checks that every include of the program points down: a file of src/ includes only headers
# of its own layer or of a lower one, and a test only those of the layer it tests or lower
# (and the tests' own helpers). Also holds the two rules of the machine's one door (see
# src/platform/services.h). Prints every include that breaks a rule; exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, from the bottom up: the only place the order is written down. Folders on one
# line are peers: each may use every layer below, but not the others. The back ends (a new
# one goes on their line) sit just above the platform's shared part and below everything that
# uses the machine, so that a back end can reach nothing but the platform; and above the
# platform only main chooses one (see BACKENDS).
readonly LAYERS='
core
platform
platform/headless platform/sdl platform/web platform/win32 platform/wayland
video
palette
pattern
mirror
screens
export
shell
launch
main.cpp main_web.cpp
'
# The back ends: nothing above the platform knows which one runs, so in src/ only main (and
# launch/, which builds the machine for it) and the back end's own folder include their
# headers.
readonly BACKENDS='platform/headless platform/sdl platform/web platform/win32 platform/wayland'

# Layers that a test of any layer may use besides its own and those below: the headless
# machine that the tests run the program's parts on, and the PNG files they read pictures
# from.
readonly TEST_FIXTURES='platform/headless export'

declare -A rank=()
names=()
level=0
while read -r line; do
    [[ -z "$line" ]] && continue
    for name in $line; do
        rank[$name]=$level
        names+=("$name")
    done
    level=$((level + 1))
done <<<"$LAYERS"
# Longest names first, so that platform/sdl/x.h is of platform/sdl, not of platform.
mapfile -t names < <(printf '%s\n' "${names[@]}" | awk '{ print length, $0 }' |
    sort -rn | cut -d' ' -f2-)

# The layer of a path relative to src/ (or to tests/) into `layer`, or nothing if it is in
# none. (A variable, not an output: a subshell per include would make the check take seconds.)
layer=
layer_of() {
    local path=$1 name
    layer=
    for name in "${names[@]}"; do
        if [[ "$path" == "$name" || "$path" == "$name"/* ]]; then
            layer=$name
            return
        fi
    done
}

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# Whether a file of layer `from` may include a header of layer `to`.
may_include() {
    local from=$1 to=$2
    [[ "$from" == "$to" ]] && return 0
    ((${rank[$to]} < ${rank[$from]}))
}

check_file() {
    local file=$1 root=$2 from relative line target to
    relative=${file#"$root"/}
    layer_of "$relative"
    from=$layer
    while IFS= read -r line; do
        [[ "$line" =~ \"([^\"]+)\" ]] || continue
        target=${BASH_REMATCH[1]}
        if [[ "$root" == tests && ! -e "src/$target" ]]; then
            # A header of the tests themselves: their helpers at the top of tests/ (a test's
            # fixtures, which run the program's parts on the headless machine), or one of its
            # own layer's folder.
            [[ "$target" != */* ]] && continue
        fi
        layer_of "$target"
        to=$layer
        if [[ -z "$to" ]]; then
            fail "$file: includes \"$target\", which is in no layer"
            continue
        fi
        if [[ "$root" == tests && " $TEST_FIXTURES " == *" $to "* ]]; then
            :
        elif ! may_include "$from" "$to"; then
            fail "$file: $from includes \"$target\" of $to, a layer above it or beside it"
        fi
        if [[ "$root" == src && " $BACKENDS " == *" $to "* && "$from" != "$to" &&
            "$from" != main.cpp && "$from" != main_web.cpp && "$from" != launch ]]; then
            fail "$file: $from includes \"$target\" of the back end $to; only main chooses one"
        fi
        if [[ "$target" == platform/adapter.h && "$root" == src &&
            "$from" != video && "$from" != platform ]]; then
            fail "$file: only the video layer opens platform/adapter.h"
        fi
    done <<<"${includes[$file]-}"
}

# Every include of every file, read in one pass.
declare -A includes=()
while IFS= read -r hit; do
    includes[${hit%%:*}]+="${hit#*:}"$'\n'
done < <(find src tests \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)

while IFS= read -r file; do
    relative=${file#src/}
    layer_of "$relative"
    if [[ -z "$layer" ]]; then
        fail "$file: in no layer (add its folder to tools/check_layers.sh)"
        continue
    fi
    check_file "$file" src
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

# Tests of a layer live in the folder of that layer under tests/; the window tests (X11 and
# Wayland), the web tests (programs and pages of the whole program) and the helpers at the top of tests/ use
# the whole program and are not checked.
while IFS= read -r file; do
    relative=${file#tests/}
    [[ "$relative" != */* || "$relative" == e2e/* || "$relative" == web/* ||
        "$relative" == wine/* || "$relative" == wayland/* ]] && continue
    layer_of "$relative"
    if [[ -z "$layer" ]]; then
        fail "$file: in no layer's folder of tests/"
        continue
    fi
    check_file "$file" tests
done < <(find tests -name '*.h' -o -name '*.cpp' | sort)

# The installed machine is reached through the procedures of platform/services.h: only the
# platform itself and main hold it.
while IFS= read -r hit; do
    fail "$hit: TheMachine() outside the platform"
done < <(grep -rn --include='*.h' --include='*.cpp' -E '\bTheMachine\b' src |
    grep -v -E '^src/platform/|^src/main\.cpp:' || true)

if ((failures > 0)); then
    echo "check_layers: $failures break(s) of the layer order"
    exit 1
fi
echo "check_layers: every include points down"
