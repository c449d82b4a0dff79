#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, as root.
# Idempotent: when everything is present it only checks and returns quickly.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
third="$top/build/third_party"

need=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev
      g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
      locales zip unzip libz-mingw-w64-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev
      wine wine32 fonts-wine xvfb xauth fonts-ipafont-gothic x11-utils imagemagick python3-png dpkg-dev strace parallel valgrind
      nasm libjpeg62-turbo-dev libwebp-dev libgif-dev libtiff-dev)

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

# Debian's own source package, unpacked into $third once: the first version
# that downloads (the newest one's files may be missing from the archive while
# an older one's are there). The deb-src entry is derived from the machine's own
# apt sources, so no address is written here.
debian_source() {  # source package: prints the unpacked folder
  local pkg=$1 dir ok= v f
  dir=$(ls -d "$third/$pkg"-[0-9]*/ 2>/dev/null | head -1 || true)
  if [ -z "$dir" ]; then
    if [ -z "$(apt-cache showsrc "$pkg" 2>/dev/null)" ]; then
      f=/etc/apt/sources.list.d/skiv-debsrc.sources
      if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$f"
      else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/skiv-debsrc.list
      fi
      apt-get -o DPkg::Lock::Timeout=600 update -qq
    fi
    ( cd "$third"
      for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}'); do
        if apt-get -o DPkg::Lock::Timeout=600 source -qq --download-only "$pkg=$v" >/dev/null 2>&1; then ok=$v; break; fi
      done
      [ -n "$ok" ] || { echo "setup: could not fetch the $pkg source" >&2; exit 1; }
      dpkg-source -x --no-check "${pkg}_${ok#*:}.dsc" >/dev/null ) || return 1
    dir=$(ls -d "$third/$pkg"-[0-9]*/ | head -1)
  fi
  echo "${dir%/}"
}

# The Windows libraries are cross-built from those sources into
# $third/NAME-win32 (static, i686), each once for what it is built with: the
# source, the toolchain file (compiler and flags), the compiler's version and the
# library's own options, written into NAME-win32/build-stamp when it is done. A library
# whose stamp differs, or that has none, is built again from scratch. Every
# compilation is listed in NAME-win32-build/compile_commands.json, where the
# tests find the flags it had.
toolchain_value() {  # variable: what cmake/mingw-i686.cmake sets it to
  cmake -DNAME="$1" -P "$top/cmake/toolchain-value.cmake"
}
win32_stamp() {  # source folder, the library's options...
  echo "source: $(basename "$1")"; shift
  echo "toolchain: $(sha256sum <"$top/cmake/mingw-i686.cmake" | cut -d' ' -f1)"
  echo "compiler: $("$(toolchain_value CMAKE_C_COMPILER)" --version | head -1)"
  echo "options: $*"
}
win32_current() {  # name, stamp: true when NAME-win32 was built so; else clears it for a new build
  [ "$(cat "$third/$1-win32/build-stamp" 2>/dev/null)" = "$2" ] && return 0
  rm -rf "$third/$1-win32" "$third/$1-win32-build"
  return 1
}
win32_cmake() {  # name, source folder, cmake options...: configures, builds and installs into $third/NAME-win32
  local name=$1 src=$2 stamp; shift 2
  local options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@")
  stamp=$(win32_stamp "$src" "${options[@]}")
  win32_current "$name" "$stamp" && return 0
  cmake -S "$src" -B "$third/$name-win32-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
    -DCMAKE_INSTALL_PREFIX="$third/$name-win32" "${options[@]}" >/dev/null
  cmake --build "$third/$name-win32-build" >/dev/null
  cmake --install "$third/$name-win32-build" >/dev/null
  echo "$stamp" >"$third/$name-win32/build-stamp"
}

# Debian ships no Windows libpng: cross-build it from Debian's own source package.
mkdir -p "$third"
build_libpng_win32() {
  local src out="$third/libpng-win32" symbols
  src=$(debian_source libpng1.6) || return 1
  # Its CMake looks for an Intel processor with the pattern "^i?86", which no
  # i686 matches (later releases test "^i[3-6]86"), and then leaves its SSE2
  # filters out.
  sed -i 's/TARGET_ARCH MATCHES "^i?86"/TARGET_ARCH MATCHES "^i[3-6]86"/' "$src/CMakeLists.txt"
  win32_cmake libpng "$src" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=ON -DPNG_INTEL_SSE=on
  # Without them every PNG row would be unfiltered one byte at a time.
  symbols=$(i686-w64-mingw32-nm "$out/lib/libpng16.a")
  if ! grep -q ' T _png_init_filter_functions_sse2$' <<<"$symbols"; then
    rm -f "$out/build-stamp"
    echo "setup: libpng for Windows was built without its SSE2 filters" >&2
    exit 1
  fi
}

# The import plug-ins' libraries for Windows; natively the plug-ins use Debian's
# -dev packages of the same versions.
build_libjpeg_win32() {
  local src
  src=$(debian_source libjpeg-turbo) || return 1
  # SIMD is required: a build that silently lost it would decode at half speed.
  win32_cmake libjpeg "$src" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
}

build_libwebp_win32() {
  local src
  src=$(debian_source libwebp) || return 1
  win32_cmake libwebp "$src" -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF
}

build_giflib_win32() {
  local src out="$third/giflib-win32" f cc cflags stamp
  # Only the decoder's files: the rest are the encoder and tools, and mingw has
  # no reallocarray of its own. No CMake here, so the toolchain's compiler and
  # flags are asked for.
  local files=(dgif_lib gif_err gifalloc openbsd-reallocarray)
  src=$(debian_source giflib) || return 1
  cc=$(toolchain_value CMAKE_C_COMPILER)
  read -ra cflags <<<"$(toolchain_value CMAKE_C_FLAGS_INIT)"
  stamp=$(win32_stamp "$src" -O2 "${files[@]}")
  win32_current giflib "$stamp" && return 0
  mkdir -p "$out/lib" "$out/include" "$out/obj" "$out-build"
  local sep=, list="$out-build/compile_commands.json" command
  echo "[" >"$list"
  for f in "${files[@]}"; do
    command=("$cc" "${cflags[@]}" -O2 -c "$src/$f.c" -I"$src" -o "$out/obj/$f.o")
    "${command[@]}"
    [ "$f" = "${files[-1]}" ] && sep=
    printf '{"directory": "%s", "file": "%s", "command": "%s"}%s\n' "$PWD" "$src/$f.c" "${command[*]}" "$sep" >>"$list"
  done
  echo "]" >>"$list"
  i686-w64-mingw32-ar rcs "$out/lib/libgif.a" "$out"/obj/*.o
  cp "$src/gif_lib.h" "$out/include/"
  echo "$stamp" >"$out/build-stamp"
}

build_libtiff_win32() {
  build_libjpeg_win32 || return 1
  local src mingw=/usr/i686-w64-mingw32
  src=$(debian_source tiff) || return 1
  # Everything the plug-in does not read is off, or CMake finds it on the
  # machine; zlib is the static one, so the plug-in needs no zlib1.dll.
  win32_cmake tiff "$src" -DBUILD_SHARED_LIBS=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF \
    -Dlerc=OFF -Dlibdeflate=OFF -Dpixarlog=ON -DZLIB_LIBRARY="$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw/include" \
    -DJPEG_LIBRARY="$third/libjpeg-win32/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$third/libjpeg-win32/include"
}

build_libpng_win32
build_libjpeg_win32
build_libwebp_win32
build_giflib_win32
build_libtiff_win32

# libdeflate, built from Debian's own source package for both builds, so that
# the native and the Windows program compress with the very same code. Its
# Makefile builds beside the
# sources, so each build has a copy of them; the Windows one is stamped and
# lists its compilations like the libraries above.
build_libdeflate() {
  local src out cc cflags stamp
  src=$(debian_source libdeflate) || return 1
  out="$third/libdeflate-native"
  if [ ! -f "$out/lib/libdeflate.a" ]; then
    rm -rf "$out-build" "$out"
    cp -r "$src" "$out-build"
    mkdir -p "$out/lib" "$out/include"
    make -s -C "$out-build" CFLAGS="-fPIC" libdeflate.a >/dev/null
    cp "$out-build/libdeflate.a" "$out/lib/"
    cp "$out-build/libdeflate.h" "$out/include/"
  fi
  out="$third/libdeflate-win32"
  cc=$(toolchain_value CMAKE_C_COMPILER)
  cflags=$(toolchain_value CMAKE_C_FLAGS_INIT)
  stamp=$(win32_stamp "$src" libdeflatestatic.lib)
  win32_current libdeflate "$stamp" && return 0
  cp -r "$src" "$out-build"
  mkdir -p "$out/lib" "$out/include"
  make -C "$out-build" V=1 CC="$cc" AR=i686-w64-mingw32-ar CFLAGS="$cflags" libdeflatestatic.lib \
    >"$out-build/make.log"
  # The archive goes by the name the other libraries have, so the tests that
  # look through build/third_party/*-win32/lib/*.a look through it as well.
  cp "$out-build/libdeflatestatic.lib" "$out/lib/libdeflate.a"
  cp "$out-build/libdeflate.h" "$out/include/"
  python3 - "$out-build" <<'PY'
import json, shlex, sys
build = sys.argv[1]
entries = []
for line in open(f"{build}/make.log"):
    words = shlex.split(line)
    if "-c" in words and words[-1].endswith(".c"):
        entries.append({"directory": build, "file": f"{build}/{words[-1]}", "command": line.strip()})
json.dump(entries, open(f"{build}/compile_commands.json", "w"), indent=1)
PY
  echo "$stamp" >"$out/build-stamp"
}
build_libdeflate
