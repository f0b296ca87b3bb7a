#!/usr/bin/env bash
# The installer under wine as a Windows user's silent install and uninstall: it must be a
# 64-bit program (a 32-bit one cannot even start without 32-bit support), install the files
# where Windows looks for them, with the uninstall key and the Start menu entry, give a
# program that runs, and leave nothing behind after its uninstaller.
# Usage: tests/windows/installer_test.sh SETUP_EXE BUILD_WINDOWS_DIR
#   (uses the build's wine prefix, BUILD_WINDOWS_DIR/wine)
set -euo pipefail
setup=$1
build=$(cd "$2" && pwd)
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
drive=$WINEPREFIX/drive_c
installed=$drive/"Program Files"/Chromaswirler
saver=$drive/windows/system32/chromaswirler.scr
shortcut=$drive/ProgramData/Microsoft/Windows/"Start Menu"/Programs/Chromaswirler.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Chromaswirler'
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# What an earlier failed run may have left is no part of this one.
cleanup() {
  rm -rf "$installed" "$saver" "$shortcut"
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  # A server kept on by an earlier run in the prefix would make the wait endless.
  wineserver -k 2>/dev/null || true
  wineserver -w || true
}
cleanup

case $(x86_64-w64-mingw32-objdump -f "$setup" | sed -n 's/.*file format //p') in
  pei-x86-64) ;;
  *) fail "the installer is not a 64-bit program" ;;
esac

wine "$setup" /S || fail "the silent install ended with $?"
# The installer may leave helpers running a little; wait for every process of the prefix.
wineserver -w

for file in chromaswirler.exe chromaswirler.scr README.md uninstall.exe licences/font.txt \
    licences/libpng.txt licences/zlib.txt; do
  [[ -f $installed/$file ]] || fail "not installed: Program Files\\Chromaswirler\\$file"
done
cmp -s "$build/chromaswirler.exe" "$installed/chromaswirler.exe" ||
  fail "the installed chromaswirler.exe is not the built one"
cmp -s "$build/chromaswirler.scr" "$saver" ||
  fail "system32\\chromaswirler.scr is not the built screensaver"
[[ -f $shortcut ]] || fail "no Start menu entry"

entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r') || fail "no uninstall key"
for value in 'DisplayName    REG_SZ    Chromaswirler' \
    'UninstallString    REG_SZ    "C:\Program Files\Chromaswirler\uninstall.exe"' \
    'QuietUninstallString    REG_SZ    "C:\Program Files\Chromaswirler\uninstall.exe" /S' \
    'DisplayIcon    REG_SZ    C:\Program Files\Chromaswirler\chromaswirler.exe'; do
  grep -qF "$value" <<<"$entry" || fail "the uninstall key lacks: $value"
done

version=$(wine 'C:\Program Files\Chromaswirler\chromaswirler.exe' --version 2>/dev/null | tr -d '\r') ||
  true
[[ $version == "Chromaswirler v5" ]] || fail "the installed program says '$version'"

# The uninstaller copies itself away and runs from there; the prefix's processes end when it
# is done.
wine 'C:\Program Files\Chromaswirler\uninstall.exe' /S 2>/dev/null ||
  fail "the silent uninstall ended with $?"
wineserver -w

[[ ! -e $installed ]] && [[ ! -e $saver ]] && [[ ! -e $shortcut ]] ||
  fail "left after the uninstall: $(ls -d "$installed" "$saver" "$shortcut" 2>/dev/null | tr '\n' ' ')"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall key is still there"; fi

cleanup
if ((failures > 0)); then
  echo "installer: $failures failures" >&2
  exit 1
fi
echo "installer: installed, found and uninstalled without a trace"
