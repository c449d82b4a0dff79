#!/usr/bin/env bash
# Packs the download for Windows users; the build's dist target runs it (see
# scripts/dist.sh):
#   make-zip.sh OUT.zip VERSION SKIV_EXE SKIVCROP_EXE HELP_HTML LIBPNG_LICENSE ZLIB_H MINGW_COPYRIGHT THIRD_PARTY SPI...
# The zip holds, with no folder around them: the two programs, the program's
# own import plug-ins (SPI..., which the programs find beside them), the help page
# (HELP_HTML, the one the build made from res/skiv.html.in),
# readme.txt (Shift-JIS, CR LF, made from res/readme.txt), the project's LICENSE
# and the notices of what is linked into the programs: libpng's LICENSE from the
# source it was built from, zlib's from the opening comment of the zlib.h it was
# built with, the copyright file of the mingw-w64 runtime and winpthreads, and
# libdeflate's COPYING and the plug-ins' libraries' from the sources in
# THIRD_PARTY they were built from (libjpeg-turbo's LICENSE.md with the IJG's
# README, libwebp's COPYING with PATENTS, giflib's COPYING, libtiff's LICENSE.md).
# Text files get CR LF; one that is not ASCII gets a UTF-8 byte-order mark, so
# every Notepad reads it right. The entries carry one time (SOURCE_DATE_EPOCH,
# else the last commit's), so the same inputs make the same zip.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 10 ]; then
  echo "usage: make-zip.sh OUT.zip VERSION SKIV_EXE SKIVCROP_EXE HELP_HTML LIBPNG_LICENSE ZLIB_H MINGW_COPYRIGHT THIRD_PARTY SPI..." >&2
  exit 2
fi
out=$1 version=$2 skiv=$3 skivcrop=$4 html=$5 libpng=$6 zlib=$7 mingw=$8 third=$9
shift 9
spis=("$@")
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
# The notice files of each plug-in library's source, joined into one.
source_of() { ls -d "$third/$1"-[0-9]*/ 2>/dev/null | head -1; }
jpeg_src=$(source_of libjpeg-turbo) webp_src=$(source_of libwebp) gif_src=$(source_of giflib) tiff_src=$(source_of tiff)
deflate_src=$(source_of libdeflate)
notices=("${jpeg_src}LICENSE.md" "${jpeg_src}README.ijg" "${webp_src}COPYING" "${webp_src}PATENTS" "${gif_src}COPYING"
         "${tiff_src}LICENSE.md" "${deflate_src}COPYING")
for f in "$skiv" "$skivcrop" "$html" "$libpng" "$zlib" "$mingw" "$top/res/readme.txt" "$top/LICENSE" "${spis[@]}" \
         "${notices[@]}"; do
  [ -f "$f" ] || { echo "make-zip: $f is missing" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

crlf() { sed 's/\r$//; s/$/\r/'; }
# CR LF, and a byte-order mark when the text is not ASCII.
notice() {  # source, name in the zip
  if LC_ALL=C grep -q '[^[:print:][:space:]]' "$1"; then
    { printf '\xef\xbb\xbf'; crlf <"$1"; } >"$stage/$2"
  else
    crlf <"$1" >"$stage/$2"
  fi
}

cp "$skiv" "$stage/skiv.exe"
cp "$skivcrop" "$stage/skivcrop.exe"
cp "$html" "$stage/skiv.html"
sed "s/@VERSION@/$version/g" "$top/res/readme.txt" | iconv -f UTF-8 -t CP932 | crlf >"$stage/readme.txt"
notice "$top/LICENSE" LICENSE.txt
notice "$libpng" LICENSE-libpng.txt
# zlib's notice is the opening comment of its header.
sed -n '1,/\*\//p' "$zlib" | sed '1s|^/\* *||; /^ *\*\/ *$/d' >"$stage/zlib-notice"
[ -s "$stage/zlib-notice" ] && grep -q 'Jean-loup Gailly' "$stage/zlib-notice" ||
  { echo "make-zip: no notice at the top of $zlib" >&2; exit 1; }
notice "$stage/zlib-notice" LICENSE-zlib.txt
rm "$stage/zlib-notice"
notice "$mingw" LICENSE-mingw-w64.txt
joined() {  # name in the zip, sources...
  local name=$1 f; shift
  for f in "$@"; do cat "$f"; printf '\n'; done >"$stage/joined"
  notice "$stage/joined" "$name"
  rm "$stage/joined"
}
joined LICENSE-libjpeg-turbo.txt "${notices[0]}" "${notices[1]}"
joined LICENSE-libwebp.txt "${notices[2]}" "${notices[3]}"
joined LICENSE-giflib.txt "${notices[4]}"
joined LICENSE-libtiff.txt "${notices[5]}"
joined LICENSE-libdeflate.txt "${notices[6]}"
plugins=()
for f in "${spis[@]}"; do
  cp "$f" "$stage/"
  plugins+=("$(basename "$f")")
done

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)}
entries=(skiv.exe skivcrop.exe "${plugins[@]}" skiv.html readme.txt LICENSE.txt LICENSE-libpng.txt LICENSE-zlib.txt
         LICENSE-mingw-w64.txt LICENSE-libjpeg-turbo.txt LICENSE-libwebp.txt LICENSE-giflib.txt LICENSE-libtiff.txt
         LICENSE-libdeflate.txt)
(cd "$stage" && TZ=UTC touch -d "@$epoch" "${entries[@]}")
mkdir -p "$(dirname "$out")"
rm -f "$out.tmp"
(cd "$stage" && TZ=UTC zip -q -X -9 "$out.tmp" "${entries[@]}")
mv -f "$out.tmp" "$out"
echo "$out: $(stat -c %s "$out") bytes"
