#!/usr/bin/env bash
# Makes the release of the commit checked out, into dist/:
#   chromaswirler-VERSION.tar.gz          the source (git archive of the commit)
#   chromaswirler_VERSION-1_amd64.deb     the Debian package
#   chromaswirler-VERSION-windows.zip     the Windows programs, README and licences
#   chromaswirler-VERSION-setup.exe       the Windows installer of the same files
#   chromaswirler-VERSION-web.tar.gz      the page: one static folder for any web host
#   SHA256SUMS
# Everything is built from the source tarball itself, unpacked afresh, so that what is
# released is what the tarball builds. Built twice from the same commit, every file is the same
# bytes: the time stamps are the commit's (SOURCE_DATE_EPOCH), the build folder is mapped
# away (-ffile-prefix-map), archives list their files sorted with one owner, and gzip writes
# no name or time.
#
# The Windows build's libpng and giflib are built from Debian's sources once and kept in
# build-release/windows-deps for the next release (scripts/windows.sh).
#
# Usage: scripts/release.sh [--check]
#   --check  then builds everything a second time, in another folder, and compares the two
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=0
[[ ${1:-} == --check ]] && check=1

if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "release.sh: the tree has changes that are not committed; a release is made of a commit" >&2
  exit 1
fi
version=$(sed -n 's/^project(chromaswirler VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
grep -q "^## $version " NEWS.md || { echo "release.sh: NEWS.md has no entry for $version" >&2; exit 1; }
scripts/deps.sh test

commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
maintainer=$(git log -1 --format='%an <%ae>' "$commit")
jobs=${JOBS:-6}
name=chromaswirler-$version
cache=$root/build-release/windows-deps

# Builds every artefact into $1, in the scratch folder $2.
make_release() {
  local dist=$1 work=$2 started=$SECONDS
  rm -rf "$dist" "$work"
  mkdir -p "$dist" "$work"

  echo "== source"
  git archive --format=tar --prefix="$name/" "$commit" | gzip -9n >"$dist/$name.tar.gz"
  tar -xzf "$dist/$name.tar.gz" -C "$work"
  local src=$work/$name
  # Paths inside the objects name the sources relative to the tree, wherever it was unpacked.
  export CFLAGS="-ffile-prefix-map=$src=. -ffile-prefix-map=$work=."
  export CXXFLAGS=$CFLAGS

  echo "== Debian package"
  cmake -S "$src" -B "$work/native" -DCMAKE_BUILD_TYPE=Release -DCHROMASWIRLER_TESTS=OFF \
    -DCHROMASWIRLER_BENCHMARKS=OFF -DCHROMASWIRLER_WERROR=ON \
    -DCHROMASWIRLER_MAINTAINER="$maintainer" >/dev/null
  cmake --build "$work/native" -j"$jobs" >/dev/null
  (cd "$work/native" && cpack -G DEB >/dev/null)
  cp "$work/native/chromaswirler_${version}-1_amd64.deb" "$dist/"

  echo "== Windows"
  if [[ -d $cache ]]; then
    mkdir -p "$src/build-windows"
    cp -a "$cache" "$src/build-windows/deps"
  fi
  (cd "$src" && JOBS=$jobs scripts/windows.sh release >/dev/null)
  if [[ ! -d $cache ]]; then
    mkdir -p "$(dirname "$cache")"
    cp -a "$src/build-windows/deps" "$cache"
  fi
  local files=$src/build-windows/release/$name-windows
  mv "$src/build-windows/release/chromaswirler-windows" "$files"
  cp "$src/LICENSE" "$files/licences/chromaswirler.txt"
  # zip keeps each file's time (as local time, hence TZ=UTC) and takes them in the order
  # given; -X leaves out the owner and the other extra fields.
  find "$files" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$(dirname "$files")" && find "$name-windows" | sort | zip -qX -@ "$dist/$name-windows.zip")
  # The installer from the same files; it keeps their times too.
  makensis -V2 -DSOURCE="$files" -DOUTFILE="$dist/$name-setup.exe" \
    "$src/scripts/windows/installer.nsi" >/dev/null

  echo "== page"
  (cd "$src" && scripts/web.sh >/dev/null)
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu --transform="s,^site,$name-web," -C "$src/build-web" -cf - site |
    gzip -9n >"$dist/$name-web.tar.gz"

  (cd "$dist" && sha256sum -- * >SHA256SUMS)
  echo "== $dist, in $((SECONDS - started)) s:"
  (cd "$dist" && ls -l --time-style=+ -- * | awk '{print "  " $5 "\t" $NF}')
}

make_release "$root/dist" "$root/build-release/work"
if [[ $check == 1 ]]; then
  make_release "$root/build-release/dist-again" "$root/build-release/work-again"
  if ! diff "$root/dist/SHA256SUMS" "$root/build-release/dist-again/SHA256SUMS"; then
    echo "release.sh: the second build differs (< dist, > build-release/dist-again)" >&2
    exit 1
  fi
  echo "== built twice: every file the same bytes"
fi
