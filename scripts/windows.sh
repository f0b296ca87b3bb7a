#!/usr/bin/env bash
# Cross-builds Chromaswirler for 64-bit Windows with mingw-w64 and writes
# build-windows/chromaswirler.exe and build-windows/chromaswirler.scr (the same program under
# the screensaver's name): static, importing only Windows' own DLLs.
#
# Debian has no mingw build of libpng, giflib or GoogleTest: they are built here from Debian's
# own sources (apt-get source, or /usr/src/googletest) with the cross compiler, once, into
# build-windows/deps.
#
# Usage: scripts/windows.sh [build|test|release]
#   build    the programs (the default)
#   test     also the unit tests, run under wine, the release files, and the installer
#            installed and uninstalled under wine
#   release  also build-windows/chromaswirler-windows.zip and chromaswirler-setup.exe
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}
scripts/deps.sh windows
jobs=${JOBS:-$(nproc)}

out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64.cmake
mkdir -p "$deps/src" "$prefix"

# Wine in a prefix of its own, made once, quiet.
export WINEPREFIX=$out/wine
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "== wine prefix"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

# The unpacked Debian source of a package: one folder in build-windows/deps/src.
debian_source() {
  local package=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$2-*" | head -n1)
  if [[ -z $dir ]]; then
    "$root/scripts/debian-sources.sh" "$package"
    (cd "$deps/src" && apt-get source -qq "$package" >/dev/null 2>&1)
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$2-*" | head -n1)
  fi
  echo "$dir"
}

cross_cmake() {
  cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCHROMASWIRLER_DEPS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
}

zlib=/usr/$host/lib/libz.a
if [[ ! -f $prefix/lib/libpng.a ]]; then
  echo "== libpng (Debian's source, cross-built)"
  src=$(debian_source libpng1.6 libpng1.6)
  rm -rf "$deps/build-libpng"
  cross_cmake -S "$src" -B "$deps/build-libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DZLIB_LIBRARY="$zlib" \
    -DZLIB_INCLUDE_DIR=/usr/$host/include
  cmake --build "$deps/build-libpng" -j"$jobs" --target install >/dev/null
  # libpng also installs libpng16.a; FindPNG takes either.
fi

if [[ ! -f $prefix/lib/libgif.a ]]; then
  echo "== giflib (Debian's source, cross-built)"
  src=$(debian_source giflib giflib)
  rm -rf "$deps/build-giflib" && mkdir -p "$deps/build-giflib" "$prefix/include" "$prefix/lib"
  for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    $host-gcc-posix -O2 -c "$src/$c.c" -o "$deps/build-giflib/$c.o" &
  done
  wait
  $host-ar rcs "$prefix/lib/libgif.a" "$deps"/build-giflib/*.o
  cp "$src/gif_lib.h" "$prefix/include/"
fi

if [[ ! -f $prefix/lib/libwebpmux.a ]]; then
  echo "== libwebp (Debian's source, cross-built)"
  src=$(debian_source libwebp libwebp)
  rm -rf "$deps/build-libwebp"
  # The library alone, without its threads (which would import the pthreads DLL): a recording
  # encodes on a thread of its own anyway.
  cross_cmake -S "$src" -B "$deps/build-libwebp" -DBUILD_SHARED_LIBS=OFF -DWEBP_USE_THREAD=OFF \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    -DWEBP_BUILD_LIBWEBPMUX=ON
  cmake --build "$deps/build-libwebp" -j"$jobs" --target install >/dev/null
fi

if [[ $mode != build && ! -f $prefix/lib/libgtest.a ]]; then
  echo "== GoogleTest (/usr/src/googletest, cross-built)"
  rm -rf "$deps/build-gtest"
  cross_cmake -S /usr/src/googletest -B "$deps/build-gtest" -DBUILD_GMOCK=ON
  cmake --build "$deps/build-gtest" -j"$jobs" --target install >/dev/null
fi

echo "== chromaswirler for Windows"
tests=OFF
[[ $mode != build ]] && tests=ON
# Stripped: the symbols would double the size of the programs.
cross_cmake -S . -B "$out" -DCHROMASWIRLER_WERROR=ON -DCHROMASWIRLER_BENCHMARKS=OFF \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
  -DCHROMASWIRLER_TESTS=$tests -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/$host/include \
  -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng.a" \
  -DGIF_INCLUDE_DIR="$prefix/include" -DGIF_LIBRARY="$prefix/lib/libgif.a" \
  -DCHROMASWIRLER_WEBP_PREFIX="$prefix" \
  -DGTest_DIR="$prefix/lib/cmake/GTest"
cmake --build "$out" -j"$jobs"

# Nothing but Windows' own DLLs.
imports=$($host-objdump -p "$out/chromaswirler.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $imports; do
  case $dll in
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll | advapi32.dll | shell32.dll | \
    ole32.dll | comctl32.dll | api-ms-win-*) ;;
    *) echo "chromaswirler.exe imports $dll, which Windows does not have" >&2; exit 1 ;;
  esac
done
echo "build-windows/chromaswirler.exe ($(stat -c %s "$out/chromaswirler.exe") bytes) and .scr, importing:" $imports

if [[ $mode == test ]]; then
  echo "== unit tests under wine"
  # A test that fails is run once more: now and then (once in some thousand runs of test
  # programs) the wine server resets the connection of a program that is just starting, which
  # is no failure of the test.
  (cd "$out" && ctest --output-on-failure -j"$jobs" --repeat until-pass:2)
fi

# The release files and the installer: also for the tests, which install and uninstall it.
if [[ $mode == release || $mode == test ]]; then
  echo "== release"
  release=$out/release/chromaswirler-windows
  rm -rf "$out/release" && mkdir -p "$release/licences"
  cp "$out/chromaswirler.exe" "$out/chromaswirler.scr" README.md "$release/"
  # The licences of what is in the programs: the font, and the libraries linked in.
  cp docs/FONT-LICENSE "$release/licences/font.txt"
  cp "$(debian_source libpng1.6 libpng1.6)/LICENSE" "$release/licences/libpng.txt"
  cp "$(debian_source libwebp libwebp)/COPYING" "$release/licences/libwebp.txt"
  cp /usr/share/doc/libz-mingw-w64/copyright "$release/licences/zlib.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$release/licences/mingw-w64-runtime.txt"
  if grep -q '^GIF_LIBRARY' "$out/CMakeCache.txt" 2>/dev/null; then
    cp "$(debian_source giflib giflib)/COPYING" "$release/licences/giflib.txt"
  fi
  rm -f "$out/chromaswirler-windows.zip"
  (cd "$out/release" && zip -qr "$out/chromaswirler-windows.zip" chromaswirler-windows)
  version=$(sed -n 's/^project(chromaswirler VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  makensis -V2 -DSOURCE="$release" -DOUTFILE="$out/chromaswirler-setup.exe" \
    -DICON="$root/data/windows/chromaswirler.ico" -DVERSION="$version" \
    scripts/windows/installer.nsi >/dev/null
  echo "build-windows/chromaswirler-windows.zip ($(stat -c %s "$out/chromaswirler-windows.zip") bytes)" \
    "and build-windows/chromaswirler-setup.exe ($(stat -c %s "$out/chromaswirler-setup.exe") bytes)"
fi

if [[ $mode == test ]]; then
  echo "== installer under wine"
  tests/windows/installer_test.sh "$out/chromaswirler-setup.exe" "$out"
fi
