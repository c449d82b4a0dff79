#!/usr/bin/env bash
# Makes the download for Windows users, build/dist/skiv-VERSION-win32.zip (VERSION
# is the one CMakeLists.txt gives the project): builds the Windows programs when
# they are out of date, packs them with scripts/make-zip.sh, and prints the
# zip's path and size.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  "") ;;
  -h|--help) echo "usage: scripts/dist.sh"; exit 0 ;;
  *) echo "usage: scripts/dist.sh" >&2; exit 2 ;;
esac
bash "$top/scripts/build.sh" windows
log=$(mktemp)
if ! ninja -C "$top/build/windows" dist >"$log" 2>&1; then
  cat "$log" >&2; rm -f "$log"; exit 1
fi
rm -f "$log"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$top/build/windows/CMakeCache.txt")
zip="$top/build/dist/skiv-$version-win32.zip"
echo "$zip: $(stat -c %s "$zip") bytes"
