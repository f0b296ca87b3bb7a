#!/usr/bin/env bash
# The install: `cmake --install` under a DESTDIR with any prefix puts exactly the expected
# files in place, each valid for its own validator; without the screensaver parts there are
# none of them; the Debian package has its dependencies and installs, runs and removes cleanly
# with dpkg (as root).
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"
work=$(mktemp -d)
installed=0
# A failure while the package is installed must not leave it installed.
trap 'cmake -DCHROMASWIRLER_SCREENSAVER=ON -DCHROMASWIRLER_HOMEPAGE= -DCHROMASWIRLER_SCREENSHOT_URL= "$build" >/dev/null; [[ $installed == 1 ]] && dpkg -r chromaswirler >/dev/null; rm -rf "$work"' EXIT

appid=$(sed -n 's/^CHROMASWIRLER_APP_ID:STRING=//p' "$build/CMakeCache.txt")
expected_files() {
  local p=$1 with_saver=$2
  printf '%s\n' "$p/bin/chromaswirler" \
    "$p/lib/chromaswirler/chromaswirler-sdl.so" \
    "$p/share/man/man6/chromaswirler.6.gz" \
    "$p/share/applications/chromaswirler.desktop" \
    "$p/share/metainfo/$appid.metainfo.xml" \
    "$p/share/icons/hicolor/48x48/apps/chromaswirler.png" \
    "$p/share/icons/hicolor/128x128/apps/chromaswirler.png" \
    "$p/share/icons/hicolor/256x256/apps/chromaswirler.png" \
    "$p/share/doc/chromaswirler/copyright" \
    "$p/share/doc/chromaswirler/changelog.Debian.gz" \
    "$p/share/lintian/overrides/chromaswirler"
  if [[ $with_saver == 1 ]]; then
    printf '%s\n' "$p/libexec/xscreensaver/chromaswirler" "$p/bin/chromaswirler-saver" \
      "$p/share/man/man1/chromaswirler-saver.1.gz" \
      "$p/share/xscreensaver/config/chromaswirler.xml" \
      "$p/share/applications/screensavers/chromaswirler.desktop"
  fi
}
installed_files() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort); }

echo "-- cmake --install under DESTDIR, prefix /usr"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
diff <(expected_files /usr 1 | sort) <(installed_files "$work/root") ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
r="$work/root/usr"
[[ $(readlink -f "$r/libexec/xscreensaver/chromaswirler") == "$r/bin/chromaswirler" ]] ||
  fail "the hack link does not lead to the program: $(readlink "$r/libexec/xscreensaver/chromaswirler")"
"$r/libexec/xscreensaver/chromaswirler" --version | grep -qx "Chromaswirler v5" ||
  fail "the program does not run through the hack link"
desktop-file-validate "$r/share/applications/chromaswirler.desktop"
# Its only hint: Screensaver is no main menu category, which is what keeps it out of menus.
[[ -z $(desktop-file-validate "$r/share/applications/screensavers/chromaswirler.desktop" | grep -v ": hint: ") ]] ||
  fail "the screensaver entry does not validate"
grep -qx 'Categories=Graphics;' "$r/share/applications/chromaswirler.desktop" || fail "Categories"
# The menu entry starts it full screen: its comment says how to leave.
grep -q '^Comment=.*Space ends it' "$r/share/applications/chromaswirler.desktop" || fail "Comment"
grep -qx 'Categories=Screensaver;' "$r/share/applications/screensavers/chromaswirler.desktop" || fail "Categories"
grep -qx 'OnlyShowIn=MATE;XFCE;' "$r/share/applications/screensavers/chromaswirler.desktop" || fail "OnlyShowIn"
# The listers of MATE and Xfce leave out an entry hidden from menus, this one too.
if grep -q '^NoDisplay=' "$r/share/applications/screensavers/chromaswirler.desktop"; then fail "NoDisplay"; fi
grep -q '^Exec=chromaswirler --root$' "$r/share/applications/screensavers/chromaswirler.desktop" || fail "Exec"
appstreamcli validate "$r/share/metainfo/$appid.metainfo.xml" >/dev/null ||
  fail "$(appstreamcli validate "$r/share/metainfo/$appid.metainfo.xml")"
xmllint --noout "$r/share/xscreensaver/config/chromaswirler.xml"
gunzip -c "$r/share/man/man6/chromaswirler.6.gz" >"$work/chromaswirler.6"
[[ -z $(mandoc -Tlint "$work/chromaswirler.6") ]] || fail "mandoc: $(mandoc -Tlint "$work/chromaswirler.6")"
[[ -z $(groff -man -ww -z "$work/chromaswirler.6" 2>&1) ]] || fail "groff: $(groff -man -ww -z "$work/chromaswirler.6" 2>&1)"
gunzip -c "$r/share/man/man1/chromaswirler-saver.1.gz" >"$work/chromaswirler-saver.1"
[[ -z $(mandoc -Tlint "$work/chromaswirler-saver.1") ]] ||
  fail "mandoc: $(mandoc -Tlint "$work/chromaswirler-saver.1")"
[[ -z $(groff -man -ww -z "$work/chromaswirler-saver.1" 2>&1) ]] ||
  fail "groff: $(groff -man -ww -z "$work/chromaswirler-saver.1" 2>&1)"
# gzip -9n: no file name and no time stamp inside, so that builds are reproducible.
[[ $(od -An -tx1 -j3 -N5 "$r/share/man/man6/chromaswirler.6.gz" | tr -d ' ') == 0000000000 ]] ||
  fail "the manual page is compressed with a name or a time stamp"
for size in 48 128 256; do
  file "$r/share/icons/hicolor/${size}x${size}/apps/chromaswirler.png" | grep -q "PNG image data, $size x $size" ||
    fail "icon $size is not a $size x $size PNG"
done

echo "-- without the screensaver parts, prefix /opt/chromaswirler"
# With the addresses given too: the metadata then names them, and still validates (not
# reached: they are made up here).
cmake -DCHROMASWIRLER_SCREENSAVER=OFF -DCHROMASWIRLER_HOMEPAGE=https://chromaswirler.invalid/ \
  -DCHROMASWIRLER_SCREENSHOT_URL=https://chromaswirler.invalid/screenshot.png "$build" >/dev/null
DESTDIR="$work/opt" cmake --install "$build" --prefix /opt/chromaswirler >/dev/null
metainfo="$work/opt/opt/chromaswirler/share/metainfo/$appid.metainfo.xml"
grep -q '<url type="homepage">https://chromaswirler.invalid/</url>' "$metainfo" || fail "no homepage"
grep -q '>https://chromaswirler.invalid/screenshot.png</image>' "$metainfo" || fail "no screenshot"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "$(appstreamcli validate --no-net "$metainfo")"
diff <(expected_files /opt/chromaswirler 0 | sort) <(installed_files "$work/opt") ||
  fail "the installed files differ without the screensaver parts"
cmake -DCHROMASWIRLER_SCREENSAVER=ON -DCHROMASWIRLER_HOMEPAGE= -DCHROMASWIRLER_SCREENSHOT_URL= "$build" >/dev/null
# The program finds its window module from its own directory, wherever the tree was put.
start_xvfb 640x480x24
"$work/opt/opt/chromaswirler/bin/chromaswirler" --window --frames 3 Quotes:Off \
  >/dev/null 2>"$work/window.err" || fail "the moved install shows no window: $(cat "$work/window.err")"
stop_xvfb

echo "-- Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/chromaswirler_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\.||' | sort >"$work/deb-files"
diff <(expected_files /usr 1 | sort) "$work/deb-files" || fail "the package's files differ"
# Nothing made up: no example addresses, the licence named, no home page unless one is given.
[[ -z $(dpkg-deb -f "$deb" Homepage) ]] || fail "a Homepage: $(dpkg-deb -f "$deb" Homepage)"
if dpkg-deb -f "$deb" | grep -qi 'example\.org'; then fail "example.org in the package's fields"; fi
if grep -rqi 'example\.org' "$r"; then fail "example.org in the installed files"; fi
grep -q '<project_license>MIT</project_license>' "$r/share/metainfo/$appid.metainfo.xml" || fail "licence"
grep -qx 'License: MIT and console-setup-fonts' "$r/share/doc/chromaswirler/copyright" || fail "copyright"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng16 libx11 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
lintian --fail-on error,warning "$deb" | tee "$work/lintian" || fail "lintian reports errors or warnings"
# Nothing to do at install or removal: the window module is private, so no ldconfig either.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(preinst|postinst|prerm|postrm)$' || true)
[[ -z $scripts ]] || fail "the package has maintainer scripts: $scripts"
if grep -q maintscript-calls-ldconfig "$work/lintian"; then fail "lintian: a maintainer script calls ldconfig"; fi

if [[ $(id -u) -ne 0 ]]; then
  echo "-- not root: the package is not installed with dpkg here"
  exit 0
fi
if dpkg-query -W -f='${Status}' chromaswirler 2>/dev/null | grep -q "install ok installed"; then
  fail "a chromaswirler package is installed already; not touching it"
fi
# Other installs may hold dpkg's lock for a while.
dpkg_retry() {
  for _ in $(seq 60); do
    if dpkg "$@" 2>"$work/dpkg.err"; then return 0; fi
    grep -q "lock" "$work/dpkg.err" || { cat "$work/dpkg.err" >&2; return 1; }
    sleep 5
  done
  return 1
}
echo "-- dpkg -i, run, dpkg -r"
dpkg_retry -i "$deb" >/dev/null || fail "dpkg -i failed"
installed=1
dpkg -L chromaswirler >"$work/listed"
[[ $(/usr/bin/chromaswirler --version) == "Chromaswirler v5" ]] || fail "/usr/bin/chromaswirler --version"
[[ $(/usr/libexec/xscreensaver/chromaswirler --version) == "Chromaswirler v5" ]] || fail "the hack link"
start_xvfb 640x480x24
/usr/libexec/xscreensaver/chromaswirler --window --frames 3 Quotes:Off >/dev/null 2>"$work/window.err" ||
  fail "the installed program shows no window: $(cat "$work/window.err")"
stop_xvfb
echo "-- under mate-screensaver"
"$here/mate_screensaver.sh"
dpkg_retry -r chromaswirler >/dev/null || fail "dpkg -r failed"
installed=0
left=$(while read -r f; do [[ -e $f && ! -d $f ]] && echo "$f"; done <"$work/listed" || true)
[[ -z $left ]] || fail "left behind after dpkg -r: $left"
if dpkg-query -W -f='${Status}' chromaswirler 2>/dev/null | grep -q "install ok installed"; then
  fail "the package is still installed"
fi
echo "install checks passed"
