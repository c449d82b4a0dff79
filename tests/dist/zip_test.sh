#!/usr/bin/env bash
# The download as a user gets it: unpacked into a new empty folder and run in a
# new Wine prefix, made as every prefix of the project is (skiv_wine_prefix of
# scripts/wine-env.sh) but not the build's. Checks what the zip holds, that the
# readme is Shift-JIS with CR LF, that both programs' file properties carry the
# version the zip is named for, that `skiv.exe PICTURE` shows its window
# captioned with the picture (a BMP, and one picture of each format the
# program's own plug-ins read), that `skivcrop.exe --info PICTURE` answers and
# `skivcrop.exe` crops a JPEG, and that the programs and the plug-ins import the
# system DLLs they import today and no other.
#   tests/dist/zip_test.sh ZIP [PREFIX]
# PREFIX: a new prefix made for this run by skiv_wine_prefix (scripts/test.sh
# makes it while its other steps run); without it the script makes its own and
# says how long that took. Needs a display (DISPLAY, else a private Xvfb).
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
zip=${1:?usage: tests/dist/zip_test.sh ZIP [PREFIX]}
case "$zip" in /*) ;; *) zip="$PWD/$zip" ;; esac
given_prefix=${2:-}
version=$(basename "$zip" | sed -n 's/^skiv-\(.*\)-win32\.zip$/\1/p')
waitwindow="$top/build/windows/tests/skiv_waitwindow.exe"

work=$(mktemp -d)
. "$top/scripts/wine-env.sh"
export WINEPREFIX=${given_prefix:-$work/wine}
trap 'skiv_cleanup; rm -rf "$work"' EXIT

fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }
[ -n "$version" ] || fail "$zip is not named skiv-VERSION-win32.zip"
[ "$(cd "$WINEPREFIX" 2>/dev/null && pwd -P)" != "$(cd "$top/build/wine" 2>/dev/null && pwd -P)" ] ||
  { echo "FAIL: $WINEPREFIX is the build's prefix"; exit 1; }

# ---- What the zip holds, unpacked where nothing else is.
folder="$work/新しいフォルダー"
mkdir "$folder"
(cd "$folder" && unzip -q "$zip") || fail "unzip $zip"
want="LICENSE-giflib.txt
LICENSE-libdeflate.txt
LICENSE-libjpeg-turbo.txt
LICENSE-libpng.txt
LICENSE-libtiff.txt
LICENSE-libwebp.txt
LICENSE-mingw-w64.txt
LICENSE-zlib.txt
LICENSE.txt
readme.txt
skiv.exe
skiv.html
skiv_gif.spi
skiv_jpeg.spi
skiv_tiff.spi
skiv_webp.spi
skivcrop.exe"
got=$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "the zip holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"

for f in "$folder"/*.txt; do
  [ -s "$f" ] || { fail "$(basename "$f") is empty"; continue; }
  # Every line ends with CR LF, the last one too.
  if LC_ALL=C grep -q $'[^\r]$\|^$' "$f" || [ "$(tail -c 2 "$f" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
    fail "$(basename "$f") has a line that does not end with CR LF"
  fi
done
readme="$folder/readme.txt"
if [ -f "$readme" ]; then
  # Shift-JIS, not UTF-8: the Japanese text reads right only from code page 932.
  iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 && fail "readme.txt is UTF-8, not Shift-JIS"
  text=$(iconv -f CP932 -t UTF-8 "$readme" 2>/dev/null) || fail "readme.txt is not Shift-JIS"
  for phrase in "skiv $version" "起動のしかた" "HKEY_CURRENT_USER\\Software\\Vaskerol\\Susie\\Plug-in" \
                "skivcrop --rect" "skivcrop --trim" "skivcrop --batch" "LICENSE.txt" "skiv_jpeg.spi" \
                "LICENSE-libjpeg-turbo.txt" "LICENSE-giflib.txt" "LICENSE-libtiff.txt" "LICENSE-libwebp.txt" \
                "LICENSE-libdeflate.txt" "SSE2"; do
    grep -qF -- "$phrase" <<<"$text" || fail "readme.txt does not say \"$phrase\""
  done
fi
grep -q 'MIT License' "$folder/LICENSE.txt" 2>/dev/null || fail "LICENSE.txt is not the MIT license"
grep -q 'PNG Reference Library License' "$folder/LICENSE-libpng.txt" 2>/dev/null || fail "LICENSE-libpng.txt"
grep -q 'Jean-loup Gailly and Mark Adler' "$folder/LICENSE-zlib.txt" 2>/dev/null || fail "LICENSE-zlib.txt"
grep -q 'Eric Biggers' "$folder/LICENSE-libdeflate.txt" 2>/dev/null || fail "LICENSE-libdeflate.txt"
grep -q 'winpthreads' "$folder/LICENSE-mingw-w64.txt" 2>/dev/null || fail "LICENSE-mingw-w64.txt"
grep -q 'Independent JPEG Group' "$folder/LICENSE-libjpeg-turbo.txt" 2>/dev/null &&
  grep -q 'libjpeg-turbo' "$folder/LICENSE-libjpeg-turbo.txt" || fail "LICENSE-libjpeg-turbo.txt"
grep -q 'Google' "$folder/LICENSE-libwebp.txt" 2>/dev/null &&
  grep -q 'patent' "$folder/LICENSE-libwebp.txt" || fail "LICENSE-libwebp.txt"
grep -q 'Eric S. Raymond' "$folder/LICENSE-giflib.txt" 2>/dev/null || fail "LICENSE-giflib.txt"
grep -q 'Sam Leffler' "$folder/LICENSE-libtiff.txt" 2>/dev/null || fail "LICENSE-libtiff.txt"

# ---- The system DLLs each program imports; anything else would have to lie beside it.
imports() { i686-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr a-z A-Z | LC_ALL=C sort | tr '\n' ' '; }
want_skiv="ADVAPI32.DLL COMCTL32.DLL COMDLG32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL SHELL32.DLL USER32.DLL "
# skivcrop.exe has no window and links no USER32: Wine would take some 30 ms
# to load it at every start.
want_skivcrop="ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL "
got_skiv=$(imports "$folder/skiv.exe")
got_skivcrop=$(imports "$folder/skivcrop.exe")
echo "skiv.exe imports: $got_skiv"
echo "skivcrop.exe imports: $got_skivcrop"
[ "$got_skiv" = "$want_skiv" ] || fail "skiv.exe imports $got_skiv instead of $want_skiv"
[ "$got_skivcrop" = "$want_skivcrop" ] || fail "skivcrop.exe imports $got_skivcrop instead of $want_skivcrop"
for spi in "$folder"/*.spi; do
  got=$(imports "$spi")
  [ "$got" = "KERNEL32.DLL MSVCRT.DLL " ] || fail "$(basename "$spi") imports $got instead of KERNEL32.DLL MSVCRT.DLL"
done

# ---- Their file properties carry the version the zip is named for.
for exe in skiv.exe skivcrop.exe; do
  props=$(i686-w64-mingw32-windres -i "$folder/$exe" -O rc 2>/dev/null)
  for value in FileVersion ProductVersion; do
    got=$(sed -n "s/^ *VALUE \"$value\", \"\(.*\)\"\$/\1/p" <<<"$props")
    [ "$got" = "$version" ] || fail "$exe: $value is \"$got\", the zip is named for $version"
  done
done

# ---- Run in the new prefix, as a user would start them.
skiv_start_xvfb || { echo "FAIL: no display"; exit 1; }
if [ -z "$given_prefix" ]; then
  start=$EPOCHREALTIME
  skiv_wine_prefix || fail "making the prefix $WINEPREFIX"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "new prefix made in %.1f s\n", b - a }'
else
  skiv_wine_started=1
fi
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: no prefix at $WINEPREFIX"; exit 1; }
skiv_wine_server
mkdir "$work/写真"
python3 "$top/tests/cli/pictures.py" bmp "$work/写真/sample.bmp" 64 48
data="$top/tests/data/plugins"
cp "$data/baseline.jpg" "$data/local-table.gif" "$data/fax-g4.tif" "$data/lossy.webp" "$work/写真/"

# One start of skiv.exe with a picture: its window must be captioned CAPTION.
shows() {  # picture, caption
  local picture=$1 caption=$2 app shown= i rc
  (cd "$folder" && skiv_wine 120 skiv.exe "$(winpath "$work/写真/$picture")" >/dev/null 2>&1) &
  app=$!
  for i in $(seq 1 600); do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$caption\": (\"skiv.exe\""; then shown=1; break; fi
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$shown" ]; then
    echo "skiv.exe shows \"$caption\""
    skiv_wine 30 "$waitwindow" 10000 --close >/dev/null 2>&1 || fail "skiv.exe did not close"
  else
    fail "no window captioned \"$caption\"; the screen shows:"
    xwininfo -root -tree 2>/dev/null | grep '"' | head -20
  fi
  wait "$app"
  rc=$?
  [ "$rc" -eq 0 ] || fail "skiv.exe with $picture ended with $rc"
}
shows sample.bmp "sample.bmp (64 x 48, 24ビットカラー) - skiv"
shows baseline.jpg "baseline.jpg (61 x 43, 24ビットカラー) - skiv"
shows local-table.gif "local-table.gif (61 x 43, 256色) - skiv"
shows fax-g4.tif "fax-g4.tif (61 x 43, 2色) - skiv"
shows lossy.webp "lossy.webp (61 x 43, 24ビットカラー) - skiv"

info=$(cd "$folder" && skiv_wine 60 skivcrop.exe --info "$(winpath "$work/写真/sample.bmp")" 2>&1 | tr -d '\r' | head -5)
echo "skivcrop.exe --info: $info"
[ "$info" = "64 48 24 3 1" ] || fail "skivcrop.exe --info answers \"$info\" instead of \"64 48 24 3 1\""
# A JPEG's crop, through the plug-in beside skivcrop.exe.
(cd "$folder" && skiv_wine 60 skivcrop.exe --rect 0,0,20,10 "$(winpath "$work/写真/baseline.jpg")" \
  "$(winpath "$work/写真/crop.bmp")" >/dev/null 2>&1)
crop=$(python3 "$top/tests/cli/pictures.py" dump "$work/写真/crop.bmp" 2>&1 | head -1)
echo "skivcrop.exe cropped the JPEG to: $crop"
[ "$crop" = "20 10" ] || fail "skivcrop.exe did not crop the JPEG to 20 x 10: $crop"

# readme.txt's scan example as it is written, on a scanned page whose paper is
# white with up to 6 off in each channel round a photograph at (3, 3)-(9, 7):
# it takes the paper away.
example=$(grep -m1 -E '^ +skivcrop --trim ' <<<"${text:-}" | tr -d '\r' | sed 's/^ *//')
read -r -a words <<<"${example#skivcrop }"
in=${words[${#words[@]} - 2]:-} out=${words[${#words[@]} - 1]:-}
if [ -n "$example" ] && [ -n "$in" ]; then
  python3 "$top/tests/cli/pictures.py" scan "$work/$in" 12 10 3,3,9,7 1
  (cd "$work" && skiv_wine 60 "$folder/skivcrop.exe" "${words[@]}" >/dev/null 2>&1)
  got=$(cd "$work" && skiv_wine 60 "$folder/skivcrop.exe" --info "$out" 2>&1 | tr -d '\r' | head -5)
  echo "readme.txt's \"$example\" leaves: $got"
  [ "${got%% *}" = 6 ] && [ "$(cut -d' ' -f2 <<<"$got")" = 4 ] ||
    fail "readme.txt's \"$example\" leaves \"$got\", not the 6 x 4 photograph inside the paper"
else
  fail "readme.txt shows no example \"skivcrop --trim ... INPUT OUTPUT\""
fi

if [ "$fails" -ne 0 ]; then echo "$fails check(s) failed"; exit 1; fi
echo "the download works as unpacked"
