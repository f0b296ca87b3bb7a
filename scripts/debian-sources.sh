#!/usr/bin/env bash
# Makes `apt-get source` work: adds Debian 12's deb-src entries when the APT sources have
# none (as root), or says what to add. The Windows build and the page build some libraries
# from Debian's own sources, so that they are the versions the native build links.
set -euo pipefail
package=${1:-giflib}
if [[ -n $(apt-get source --print-uris -qq "$package" 2>/dev/null) ]]; then exit 0; fi
if [[ $(id -u) -ne 0 ]]; then
  echo "Add a deb-src line for bookworm to the APT sources (as root), then run again." >&2
  exit 1
fi
cat >/etc/apt/sources.list.d/chromaswirler-src.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
exec 9>/var/lock/chromaswirler-deps.lock
flock 9
apt-get update -qq
