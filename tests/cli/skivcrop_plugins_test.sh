#!/usr/bin/env bash
# Whole-process checks of skivcrop on the formats only the program's own
# plug-ins read, natively (the shared objects beside the native skivcrop) and
# through Wine (the DLLs beside skivcrop.exe):
#   tests/cli/skivcrop_plugins_test.sh "COMMAND"   e.g. build/native/skivcrop or "wine build/windows/skivcrop.exe"
# Each picture's whole crop holds the pixels of its row in
# tests/data/plugin_golden.csv; a folder of JPEGs goes through --batch --kind.
check_name=skivcrop-plugins
limit=60
. "$(dirname "$0")/lib.sh"

data="$top/tests/data/plugins"
golden="$top/tests/data/plugin_golden.csv"
mkdir in out
for f in orientation-6.jpg grey.jpg progressive.jpg cmyk-ycck.jpg local-table.gif fax-g4.tif tiles-jpeg.tif \
         lossy-alpha.webp animation.webp cut-short.jpg; do
  cp "$data/$f" in/
done

# The whole picture, as the table says.
for f in orientation-6.jpg grey.jpg cmyk-ycck.jpg local-table.gif fax-g4.tif tiles-jpeg.tif lossy-alpha.webp \
         animation.webp; do
  check
  row=$(grep "^tests/data/plugins/$f," "$golden")
  IFS=, read -r _ w h bits _ hash <<<"$row"
  run "$(p in/$f)" "$f.bmp"
  if [ "$(rc)" != 0 ]; then fail "$f: exit $(rc): $(cat err.txt)"; continue; fi
  got=$($pictures hash "$f.bmp")
  [ "$got" = "$w $h $hash" ] || fail "$f: the crop is $got, the table says $w $h $hash"
  run --info "$(p in/$f)"
  [ "$(cat out.txt)" = "$w $h $bits 0 0" ] || fail "$f --info: $(cat out.txt) $(cat err.txt)"
done

# A rectangle of a turned picture is taken from the picture as it is shown.
check
run --rect 3,4,20,30 "$(p in/orientation-6.jpg)" part.png
if [ "$(rc)" = 0 ]; then
  [ "$(dump part.png)" = "$(dump orientation-6.jpg.bmp 3,4,20,30)" ] || fail "the rectangle of the turned JPEG differs"
else
  fail "--rect on the turned JPEG: exit $(rc)"
fi

# A picture cut short ends with the plug-in's code and its message.
check
run "$(p in/cut-short.jpg)" cut.png
[ "$(rc)" = 30 ] && grep -q 'ファイル終端エラー' err.txt && [ ! -e cut.png ] ||
  fail "cut-short.jpg: exit $(rc), $(cat err.txt)"

# A folder of JPEGs through the batch: every one is cropped, the broken one is
# logged and the rest go on.
check
rm in/cut-short.jpg
run --batch --rect 0,0,12,10 --out out --folder in --kind '*.jpg'
if [ "$(rc)" = 0 ]; then
  ls out | sort >got.txt
  printf '%s\n' cmyk-ycck.bmp grey.bmp orientation-6.bmp progressive.bmp >want.txt
  diff -q got.txt want.txt >/dev/null || fail "--kind '*.jpg' wrote: $(tr '\n' ' ' <got.txt)"
  [ "$(dump out/orientation-6.bmp)" = "$(dump orientation-6.jpg.bmp 0,0,12,10)" ] ||
    fail "the batch's crop of the turned JPEG differs from the single crop"
else
  fail "--batch --kind '*.jpg': exit $(rc): $(cat err.txt)"
fi

# Without --kind the folder's every picture kind counts, the plug-ins' too.
check
rm -rf out && mkdir out
run --batch --rect 0,0,8,8 --format png --out out --folder in
[ "$(rc)" = 0 ] && [ "$(ls out | wc -l)" = 9 ] || fail "the whole folder: exit $(rc), wrote $(ls out | tr '\n' ' ')"

# The program's own plug-ins come from its executable's folder only where the
# code page holds that folder's name: the ANSI name would be a best-fit
# stand-in (e for é), another folder, whose plug-ins would be loaded in their
# place. A plug-in lies there that takes JPEGs and fails them with 2.
if [ -n "$windows" ]; then
  check
  exe=${cmd#wine }
  bin=$(dirname "$exe")
  mkdir -p é e fine
  cp "$exe" "$bin"/skiv_*.spi é/
  cp "$exe" "$bin"/skiv_*.spi fine/
  cp "$top/build/windows/tests/plugins/claimjpeg.spi" e/skiv_jpeg.spi
  cp "$exe" e/
  timeout -k 5 "$limit" wine fine/skivcrop.exe --info "$(p in/grey.jpg)" >/dev/null 2>&1
  fine_rc=$?
  timeout -k 5 "$limit" wine é/skivcrop.exe --info "$(p in/grey.jpg)" >/dev/null 2>err.raw
  accent_rc=$?
  [ "$fine_rc" = 0 ] && [ "$accent_rc" = 4 ] ||
    fail "own plug-ins beside an executable in é: exit $accent_rc (in a plain folder $fine_rc), expected 4 and 0"
fi

summary
