#!/usr/bin/env bash
# Builds what is out of date:
#   build/native/            plain native build: skivcrop, skiv_tests, skiv_bench
#   build/native/sanitized/  clang with ASan+UBSan: skiv_tests and the fuzz targets
#   build/windows/           mingw-w64 i686: skiv.exe, skivcrop.exe, test binaries, test plug-ins
# Usage: scripts/build.sh [native|windows|all]   (default all)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/build.sh [native|windows|all]"
case $# in
  0) what=all ;;
  1) what=$1 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
case "$what" in
  native|windows|all) ;;
  -h|--help) echo "$usage"; exit 0 ;;
  *) echo "build.sh: unknown argument '$what'" >&2; echo "$usage" >&2; exit 2 ;;
esac
jobs=$(nproc)

bash "$top/scripts/setup.sh"

configure() {  # dir, cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  fi
}

build() {  # dir
  # Quiet when all goes well; the full log when it does not.
  local log
  log=$(mktemp)
  if ! ninja -C "$1" -j "$jobs" >"$log" 2>&1; then
    cat "$log" >&2; rm -f "$log"; return 1
  fi
  rm -f "$log"
}

if [ "$what" = native ] || [ "$what" = all ]; then
  configure "$top/build/native" -DCMAKE_BUILD_TYPE=Release
  build "$top/build/native"
  configure "$top/build/native/sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKIV_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  build "$top/build/native/sanitized"
fi
if [ "$what" = windows ] || [ "$what" = all ]; then
  configure "$top/build/windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake"
  build "$top/build/windows"
fi
