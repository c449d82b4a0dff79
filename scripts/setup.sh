#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, as root.
# Idempotent: when everything is present it only checks and returns quickly.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
third="$top/build/third_party"

need=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev
      g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
      locales zip unzip libz-mingw-w64-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev
      wine wine32 fonts-wine xvfb xauth fonts-ipafont-gothic x11-utils imagemagick python3-png dpkg-dev strace parallel)

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine maps file names through the host locale: without ja_JP.UTF-8 no file with
# a double-byte name can be made under Wine's code page 932.
# The code-page-932 tests need it, so a machine where it cannot be made is not
# set up.
has_ja() { locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; }
if ! has_ja; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >/dev/null 2>&1 || true
fi
if ! has_ja; then
  echo "setup: could not make the locale ja_JP.UTF-8 (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 failed);" >&2
  echo "setup: without it Wine has no code page 932 and no double-byte file names" >&2
  exit 1
fi

# Debian ships no Windows libpng: cross-build it from Debian's own source package.
# The deb-src entry is derived from the machine's own apt sources, so no address is
# written here.
if [ ! -f "$third/libpng-win32/lib/libpng16.a" ]; then
  mkdir -p "$third"
  src=$(ls -d "$third"/libpng1.6-*/ 2>/dev/null | head -1 || true)
  if [ -z "$src" ]; then
    if ! apt-cache showsrc libpng1.6 >/dev/null 2>&1 || [ -z "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]; then
      f=/etc/apt/sources.list.d/skiv-debsrc.sources
      if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$f"
      else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/skiv-debsrc.list
      fi
      apt-get update -qq
    fi
    ( cd "$third"
      ok=
      for v in $(apt-cache showsrc libpng1.6 | awk '/^Version:/{print $2}'); do
        if apt-get source -qq --download-only "libpng1.6=$v" >/dev/null 2>&1; then ok=$v; break; fi
      done
      [ -n "$ok" ] || { echo "setup: could not fetch the libpng1.6 source" >&2; exit 1; }
      dpkg-source -x --no-check libpng1.6_*.dsc >/dev/null )
    src=$(ls -d "$third"/libpng1.6-*/ | head -1)
  fi
  cmake -S "$src" -B "$third/libpng-win32-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DCMAKE_INSTALL_PREFIX="$third/libpng-win32" >/dev/null
  cmake --build "$third/libpng-win32-build" >/dev/null
  cmake --install "$third/libpng-win32-build" >/dev/null
fi

# What the PNG code needs besides libpng: libdeflate, built from Debian's own
# source package (the version fallback of libpng's above) for both builds, so
# that the native and the Windows program compress with the very same code;
# and valgrind, which watches the save tests for uninitialised bytes reaching a
# file.
setup_png_deps() {
  if ! dpkg-query -W -f='${Status}' valgrind 2>/dev/null | grep -q 'install ok installed'; then
    echo "setup: installing valgrind"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
      valgrind >/dev/null
  fi
  [ -f "$third/libdeflate-win32/lib/libdeflatestatic.lib" ] && [ -f "$third/libdeflate-native/lib/libdeflate.a" ] &&
    return 0
  local src v ok
  src=$(ls -d "$third"/libdeflate-[0-9]*/ 2>/dev/null | head -1 || true)
  if [ -z "$src" ]; then
    ( cd "$third"
      ok=
      for v in $(apt-cache showsrc libdeflate | awk '/^Version:/{print $2}'); do
        if apt-get source -qq --download-only "libdeflate=$v" >/dev/null 2>&1; then ok=$v; break; fi
      done
      [ -n "$ok" ] || { echo "setup: could not fetch the libdeflate source" >&2; exit 1; }
      dpkg-source -x --no-check libdeflate_*.dsc >/dev/null )
    src=$(ls -d "$third"/libdeflate-[0-9]*/ | head -1)
  fi
  # One build folder each: the Makefile builds its objects beside the sources.
  local kind dir
  for kind in win32 native; do
    dir="$third/libdeflate-$kind"
    rm -rf "$dir-build" "$dir"
    cp -r "$src" "$dir-build"
    mkdir -p "$dir/lib" "$dir/include"
    if [ "$kind" = win32 ]; then
      make -s -C "$dir-build" CC=i686-w64-mingw32-gcc-posix AR=i686-w64-mingw32-ar \
        CFLAGS="-msse2 -mfpmath=sse" libdeflatestatic.lib >/dev/null
      cp "$dir-build/libdeflatestatic.lib" "$dir/lib/"
    else
      make -s -C "$dir-build" CFLAGS="-fPIC" libdeflate.a >/dev/null
      cp "$dir-build/libdeflate.a" "$dir/lib/"
    fi
    cp "$dir-build/libdeflate.h" "$dir/include/"
  done
}
setup_png_deps
