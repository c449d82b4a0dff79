#!/usr/bin/env bash
# Whole-process checks of skivcrop, natively and (through Wine) the Windows build:
#   tests/cli/skivcrop_test.sh "COMMAND"   e.g. build/native/skivcrop or "wine build/windows/skivcrop.exe"
# Fixtures are made here; paths are relative so that they mean the same under Wine.
check_name=skivcrop
# A time limit on every run: a run that blocks is a failure, not a hung check.
limit=60
. "$(dirname "$0")/lib.sh" || exit 1

# A 24-bit 8 x 6 BMP: a 2-pixel white border around pixels whose colour encodes
# their place (red = x, green = y, blue = 7).
$pictures bmp in.bmp 8 6

# Reads a 24-bit BMP back as "w h" and rows of "r,g,b" top-down.
dump_bmp() {
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
off, = struct.unpack_from("<I", d, 10)
w, h, bpp = struct.unpack_from("<iiH", d, 18)[0], struct.unpack_from("<i", d, 22)[0], struct.unpack_from("<H", d, 28)[0]
stride = (w * bpp + 31) // 32 * 4
print(w, h, bpp)
for y in range(h):
    r = off + (h - 1 - y) * stride
    print(" ".join("%d,%d,%d" % (d[r+3*x+2], d[r+3*x+1], d[r+3*x]) for x in range(w)))
PY
}

check
run
[ "$(rc)" = 64 ] || fail "no arguments: exit $(rc), expected 64"
grep -q -i usage err.txt || fail "no arguments: no usage line"

# A usage error names the option (or OUTPUT) and what is wrong before the usage
# lines, and writes nothing; --help goes to standard output with exit status 0.
while IFS='#' read -r want args; do
  check
  rm -f x.bmp crop.jpg
  eval "run $args"
  if [ "$(rc)" != 64 ] || [ "$(head -1 err.txt)" != "skivcrop: $want" ] || ! grep -q '^usage: skivcrop' err.txt ||
     [ -e x.bmp ] || [ -e crop.jpg ]; then
    fail "usage error '$args': exit $(rc), '$(head -1 err.txt)', expected 64 and 'skivcrop: $want'"
  fi
done <<'END'
--trim-tolerance: expects a tolerance from 0 to 255#--trim 0 --trim-tolerance 256 in.bmp x.bmp
--trim-tolerance: needs --trim#--trim-tolerance 5 in.bmp x.bmp
--rect: expects L,T,R,B with R greater than L and B greater than T#--rect 0,0,5 in.bmp x.bmp
OUTPUT: crop.jpg: the extension .jpg is neither .bmp nor .png (or give --format bmp|png)#in.bmp crop.jpg
--trim: expects a corner from 0 to 3#--trim=4 in.bmp x.bmp
END
for args in "--help" "--trim 9 --help in.bmp"; do
  check
  run $args
  [ "$(rc)" = 0 ] && [ "$(head -1 out.txt | cut -c1-15)" = "usage: skivcrop" ] && grep -q -- '--trim-tolerance T' out.txt &&
    [ ! -s err.txt ] || fail "$args: exit $(rc), standard output '$(head -1 out.txt)', error '$(head -1 err.txt)'"
done

check
run --info in.bmp
[ "$(rc)" = 0 ] && [ "$(cat out.txt)" = "8 6 24 3 1" ] || fail "--info: '$(cat out.txt)' exit $(rc)"

check
run --rect 2,2,5,4 in.bmp crop.bmp
[ "$(rc)" = 0 ] && [ ! -s out.txt ] || fail "--rect: exit $(rc), output '$(cat out.txt)'"
expected=$'3 2 24\n20,20,7 30,20,7 40,20,7\n20,30,7 30,30,7 40,30,7'
[ -f crop.bmp ] && [ "$(dump_bmp crop.bmp)" = "$expected" ] || fail "--rect: wrong pixels: $(dump_bmp crop.bmp 2>&1)"

check
run --trim 0 in.bmp trim.png
[ "$(rc)" = 0 ] || fail "--trim: exit $(rc) $(cat err.txt)"
run --info trim.png
[ "$(cat out.txt)" = "4 2 24 15 12" ] || fail "--trim to PNG: info '$(cat out.txt)'"

check
run --format bmp --rect 0,0,8,6 trim.png back.bmp
[ "$(rc)" = 0 ] || fail "PNG to BMP: exit $(rc)"
[ "$(dump_bmp back.bmp | head -2 | tail -1)" = "20,20,7 30,20,7 40,20,7 50,20,7" ] || fail "PNG round trip: $(dump_bmp back.bmp)"

# PNG to PNG takes the streaming path: the same pixels as the BMP crop.
check
run in.bmp whole.png
run --rect 2,2,5,4 whole.png crop.png
[ "$(rc)" = 0 ] || fail "PNG to PNG crop: exit $(rc) $(cat err.txt)"
run crop.png crop2.bmp
[ -f crop2.bmp ] && [ "$(dump_bmp crop2.bmp)" = "$expected" ] || fail "PNG to PNG crop: wrong pixels: $(dump_bmp crop2.bmp 2>&1)"
run --rect 9,0,12,2 whole.png none.png
[ "$(rc)" = 10 ] && [ ! -e none.png ] || fail "PNG to PNG outside: exit $(rc)"

# A picture whose image data is deflated in several bands on the processors
# (1.26 MB of rows): what the whole-picture save and the streaming crop write
# decodes to the BMP's pixels through this script's own reader and through pypng.
$pictures bmp big.bmp 700 600 plain
dump_pypng() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
import png
w, h, rows, info = png.Reader(filename=sys.argv[1]).asRGB8()
print(w, h)
for row in rows:
    print(" ".join("%d,%d,%d" % tuple(row[3 * x:3 * x + 3]) for x in range(w)))
PY
}
check
run big.bmp big.png
[ "$(rc)" = 0 ] || fail "banded PNG: exit $(rc) $(cat err.txt)"
run --rect 13,7,690,590 big.png bigcrop.png
[ "$(rc)" = 0 ] || fail "banded PNG crop: exit $(rc) $(cat err.txt)"
$pictures dump big.bmp >want_big.txt
$pictures dump big.bmp 13,7,690,590 >want_crop.txt
for pair in "big.png want_big.txt" "bigcrop.png want_crop.txt"; do
  set -- $pair
  $pictures dump "$1" >got.txt 2>&1
  cmp -s got.txt "$2" || fail "banded $1: other pixels through pictures.py: $(head -c 200 got.txt)"
  dump_pypng "$1" >got.txt 2>&1
  cmp -s got.txt "$2" || fail "banded $1: other pixels through pypng: $(head -c 200 got.txt)"
done

check
run missing.bmp out.bmp
[ "$(rc)" = 1 ] || fail "missing input: exit $(rc), expected 1"
[ "$(cat err.txt)" = "ファイルを開く事ができません" ] || fail "missing input: message '$(cat err.txt)'"
[ -e out.bmp ] && fail "missing input: an output file was written"

check
printf 'BM1234' > short.bmp
run short.bmp out.bmp
[ "$(rc)" = 11 ] && [ "$(cat err.txt)" = "データが壊れています" ] || fail "7-byte file: exit $(rc) '$(cat err.txt)'"

check
run --rect 8,0,9,1 in.bmp out.bmp
[ "$(rc)" = 10 ] || fail "rectangle outside: exit $(rc), expected 10"

check
run --rect 1,2 in.bmp out.bmp
[ "$(rc)" = 64 ] || fail "bad --rect: exit $(rc), expected 64"

# A scanned page's paper is never one colour: a 24-bit 12 x 10 BMP whose border
# of 3 pixels is white with up to 6 off in each channel, round a photograph.
$pictures scan scan.bmp 12 10 3,3,9,7 1
check
run --trim 0 --trim-tolerance 12 scan.bmp scan_t.bmp
[ "$(rc)" = 0 ] || fail "--trim-tolerance: exit $(rc) $(cat err.txt)"
[ "$(dump scan_t.bmp)" = "$(dump scan.bmp 3,3,9,7)" ] || fail "--trim-tolerance: $(dump scan_t.bmp)"
check
run --trim 0 scan.bmp scan_0.bmp
run --info scan_0.bmp
[ "$(cat out.txt)" = "12 10 24 3 1" ] || fail "--trim without a tolerance: info '$(cat out.txt)'"
check
run --trim-tolerance 12 scan.bmp scan_x.bmp
[ "$(rc)" = 64 ] && [ ! -e scan_x.bmp ] || fail "--trim-tolerance without --trim: exit $(rc), expected 64"
# A corner is 0 to 3 and a tolerance 0 to 255, the whole argument a number: both
# ends are taken (a tolerance of 0 lets no noise pass, one of 255 every colour,
# so nothing is left), and one beyond either end is a usage error.
while IFS='|' read -r args code size message; do
  check
  rm -f scan_x.bmp
  run $args scan.bmp scan_x.bmp
  got=
  [ -e scan_x.bmp ] && got=$(dump scan_x.bmp) && got=${got%%$'\n'*}
  [ "$(rc)" = "$code" ] && [ "$got" = "$size" ] && { [ -z "$message" ] || [ "$(cat err.txt)" = "$message" ]; } ||
    fail "$args: exit $(rc), expected $code; output '$got', expected '$size'; $(head -1 err.txt)"
done <<EOF
--trim 0 --trim-tolerance 0|0|12 10|
--trim 0 --trim-tolerance 255|10||選択範囲に含まれる画像がありません
--trim 0 --trim-tolerance 256|64||
--trim 0 --trim-tolerance -1|64||
--trim 3|0|12 10|
--trim 4|64||
--trim -1|64||
--trim 1x|64||
EOF

# The Windows build reads other formats through the user's plug-ins: a P6 file
# through the test plug-in, with the registry value pointed at a folder of it.
if [ -n "$windows" ]; then
  exe=${cmd#wine }
  spi="$(dirname "$exe")/tests/plugins/pnm.spi"
  mkdir -p spi && cp "$spi" spi/
  key='HKCU\Software\Vaskerol\Susie\Plug-in'
  old=$(timeout 30 wine reg query "$key" /v Path 2>/dev/null | tr -d '\r' | awk '/Path/ {sub(/.*REG_SZ[ \t]*/, ""); print}')
  timeout 30 wine reg add "$key" /v Path /d "$(timeout 30 winepath -w spi)" /f >/dev/null 2>&1
  python3 -c 'import sys; sys.stdout.buffer.write(b"P6\n3 2\n255\n" + bytes(range(18)))' > pic.ppm
  check
  run --rect 1,0,3,2 pic.ppm ppm.bmp
  [ "$(rc)" = 0 ] && [ "$(dump_bmp ppm.bmp)" = $'2 2 24\n3,4,5 6,7,8\n12,13,14 15,16,17' ] ||
    fail "plug-in input: exit $(rc) $(cat err.txt) $(dump_bmp ppm.bmp 2>&1)"
  check
  run --info pic.ppm
  [ "$(cat out.txt)" = "3 2 24 0 0" ] || fail "plug-in --info: '$(cat out.txt)'"
  if [ -n "$old" ]; then
    timeout 30 wine reg add "$key" /v Path /d "$old" /f >/dev/null 2>&1
  else
    timeout 30 wine reg delete "$key" /v Path /f >/dev/null 2>&1
  fi
fi

# A damaged PNG is damaged whether its crop is written as PNG (streamed) or as
# BMP (loaded whole), and however far below the rectangle the damage lies: a
# file cut in the middle of its image data, and one whose last byte of image
# data (the Adler-32's) was changed, its chunk's CRC made right.
$pictures photo photo.png 300 200
python3 - photo.png <<'PY'
import struct, sys, zlib
d = open(sys.argv[1], "rb").read()
at = 8
while d[at + 4:at + 8] != b"IDAT":
    at += 12 + struct.unpack(">I", d[at:at + 4])[0]
n = struct.unpack(">I", d[at:at + 4])[0]
open("cut.png", "wb").write(d[:at + 8 + n // 2])
body = bytearray(d[at + 4:at + 8 + n])
body[-1] ^= 1
fixed = d[:at + 4] + bytes(body) + struct.pack(">I", zlib.crc32(bytes(body))) + d[at + 12 + n:]
open("adler.png", "wb").write(fixed)
PY
for f in cut.png adler.png; do
  for out in x.png x.bmp; do
    check
    rm -f "$out"
    run --rect 0,0,10,10 "$f" "$out"
    [ "$(rc)" = 11 ] && grep -q 'データが壊れています' err.txt && [ ! -e "$out" ] ||
      fail "damaged $f to $out: exit $(rc), $(cat err.txt)"
  done
done

summary
