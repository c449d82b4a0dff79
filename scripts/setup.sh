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

# What a library cross-built here was built with: the toolchain file (compiler
# and flags), the compiler's version and the library's own options. A library
# built with anything else is built again from scratch.
win32_stamp() {  # the library's options...
  local toolchain="$top/cmake/mingw-i686.cmake" cc
  cc=$(sed -n 's/^set(CMAKE_C_COMPILER \(.*\))$/\1/p' "$toolchain")
  echo "toolchain: $(sha256sum <"$toolchain" | cut -d' ' -f1)"
  echo "compiler: $("$cc" --version | head -1)"
  echo "options: $*"
}

# Debian ships no Windows libpng: cross-build it from Debian's own source package.
# The deb-src entry is derived from the machine's own apt sources, so no address is
# written here.
build_libpng_win32() {
  local out="$third/libpng-win32" src stamp
  local options=(-DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF
                 -DPNG_HARDWARE_OPTIMIZATIONS=ON -DPNG_INTEL_SSE=on)
  stamp=$(win32_stamp "${options[@]}")
  if [ -f "$out/lib/libpng16.a" ] && [ "$(cat "$out/build-stamp" 2>/dev/null)" = "$stamp" ]; then
    return 0
  fi
  rm -rf "$out" "$third/libpng-win32-build"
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
      apt-get -o DPkg::Lock::Timeout=600 update -qq
    fi
    ( cd "$third"
      ok=
      for v in $(apt-cache showsrc libpng1.6 | awk '/^Version:/{print $2}'); do
        if apt-get -o DPkg::Lock::Timeout=600 source -qq --download-only "libpng1.6=$v" >/dev/null 2>&1; then ok=$v; break; fi
      done
      [ -n "$ok" ] || { echo "setup: could not fetch the libpng1.6 source" >&2; exit 1; }
      dpkg-source -x --no-check libpng1.6_*.dsc >/dev/null )
    src=$(ls -d "$third"/libpng1.6-*/ | head -1)
  fi
  # Its CMake looks for an Intel processor with the pattern "^i?86", which no
  # i686 matches (later releases test "^i[3-6]86"), and then leaves its SSE2
  # filters out.
  sed -i 's/TARGET_ARCH MATCHES "^i?86"/TARGET_ARCH MATCHES "^i[3-6]86"/' "$src/CMakeLists.txt"
  cmake -S "$src" -B "$third/libpng-win32-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    "${options[@]}" -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
  cmake --build "$third/libpng-win32-build" >/dev/null
  cmake --install "$third/libpng-win32-build" >/dev/null
  # Without them every PNG row would be unfiltered one byte at a time.
  local symbols
  symbols=$(i686-w64-mingw32-nm "$out/lib/libpng16.a")
  if ! grep -q ' T _png_init_filter_functions_sse2$' <<<"$symbols"; then
    echo "setup: libpng for Windows was built without its SSE2 filters" >&2
    exit 1
  fi
  echo "$stamp" >"$out/build-stamp"
}
build_libpng_win32
