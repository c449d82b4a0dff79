#!/usr/bin/env bash
# Makes the download for Windows users, build/dist/skiv-VERSION-win32.zip (VERSION
# is the one CMakeLists.txt gives the project): builds the Windows programs when
# they are out of date, packs them with scripts/make-zip.sh, and prints one line,
# "PATH: SIZE bytes", the zip's full path and size.
#   scripts/dist.sh [--no-build]
# --no-build: the Windows build was just made (scripts/test.sh, after its
# build.sh all), so its set-up checks and build are not run again; only the zip
# is packed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/dist.sh [--no-build]"
build=1
case "${1:-}" in
  "") ;;
  --no-build) build= ;;
  -h|--help) echo "$usage"; exit 0 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "$usage" >&2; exit 2; }
[ -z "$build" ] || bash "$top/scripts/build.sh" windows
log=$(mktemp)
if ! ninja -C "$top/build/windows" dist >"$log" 2>&1; then
  cat "$log" >&2; rm -f "$log"; exit 1
fi
rm -f "$log"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$top/build/windows/CMakeCache.txt")
zip="$top/build/dist/skiv-$version-win32.zip"
echo "$zip: $(stat -c %s "$zip") bytes"
