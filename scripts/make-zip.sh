#!/usr/bin/env bash
# Packs the download for Windows users; the build's dist target runs it (see
# scripts/dist.sh):
#   make-zip.sh OUT.zip VERSION SKIV_EXE SKIVCROP_EXE HELP_HTML LIBPNG_LICENSE ZLIB_H MINGW_COPYRIGHT
# The zip holds, with no folder around them: the two programs, the help page
# (HELP_HTML, the one the build made from res/skiv.html.in),
# readme.txt (Shift-JIS, CR LF, made from res/readme.txt), the project's LICENSE
# and the notices of what is linked into the programs: libpng's LICENSE from the
# source it was built from, zlib's from the opening comment of the zlib.h it was
# built with, and the copyright file of the mingw-w64 runtime and winpthreads.
# Text files get CR LF; one that is not ASCII gets a UTF-8 byte-order mark, so
# every Notepad reads it right. The entries carry one time (SOURCE_DATE_EPOCH,
# else the last commit's), so the same inputs make the same zip.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 8 ]; then
  echo "usage: make-zip.sh OUT.zip VERSION SKIV_EXE SKIVCROP_EXE HELP_HTML LIBPNG_LICENSE ZLIB_H MINGW_COPYRIGHT" >&2
  exit 2
fi
out=$1 version=$2 skiv=$3 skivcrop=$4 html=$5 libpng=$6 zlib=$7 mingw=$8
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
for f in "$skiv" "$skivcrop" "$html" "$libpng" "$zlib" "$mingw" "$top/res/readme.txt" "$top/LICENSE"; do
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

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)}
entries=(skiv.exe skivcrop.exe skiv.html readme.txt LICENSE.txt LICENSE-libpng.txt LICENSE-zlib.txt
         LICENSE-mingw-w64.txt)
(cd "$stage" && TZ=UTC touch -d "@$epoch" "${entries[@]}")
mkdir -p "$(dirname "$out")"
rm -f "$out.tmp"
(cd "$stage" && TZ=UTC zip -q -X -9 "$out.tmp" "${entries[@]}")
mv -f "$out.tmp" "$out"
echo "$out: $(stat -c %s "$out") bytes"
