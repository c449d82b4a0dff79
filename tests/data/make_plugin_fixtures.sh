#!/usr/bin/env bash
# Makes the small pictures of tests/data/plugins/ that the libraries' own test
# folders lack, each with a tool of Debian's that shares no code with the plug-in
# glue: cjpeg and exiftool (libjpeg-turbo-progs, libimage-exiftool-perl),
# ImageMagick, tiffcp (libtiff-tools), cwebp, img2webp and gif2webp (webp).
# Run once and commit the result; tests/data/make_plugin_golden.py then records
# what each must become.
#   tests/data/make_plugin_fixtures.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out="$top/tests/data/plugins"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"
cd "$work"
# The first half of a file, for the pictures cut short.
half() { head -c $(($(stat -c %s "$1") / 2)) "$1" >"$2"; }

# One picture with edges, gradients and flat areas, and one that is plainly
# not symmetric, so that every turn and mirror of it differs.
convert -size 61x43 gradient:'#e03010'-'#1040d0' \( -size 61x43 radial-gradient:white-black \) \
  -compose multiply -composite -fill '#20c040' -draw 'rectangle 5,5 20,14' -fill white -draw 'circle 45,30 50,34' \
  -depth 8 src.ppm
convert src.ppm -colorspace Gray -depth 8 grey.pgm

# JPEG: the ways of coding the library reads, one file each.
cjpeg -quality 90 src.ppm >"$out/baseline.jpg"
cjpeg -quality 90 -progressive src.ppm >"$out/progressive.jpg"
cjpeg -quality 90 -arithmetic src.ppm >"$out/arithmetic.jpg"
cjpeg -quality 90 -progressive -arithmetic src.ppm >"$out/progressive-arithmetic.jpg"
cjpeg -quality 90 -restart 1 src.ppm >"$out/restart.jpg"
cjpeg -quality 90 -rgb src.ppm >"$out/rgb.jpg"
cjpeg -quality 90 -grayscale src.ppm >"$out/grey.jpg"
# Adobe's inverted inks, YCCK-coded, as ImageMagick writes CMYK.
convert src.ppm -colorspace CMYK -quality 92 "$out/cmyk-ycck.jpg"
half "$out/baseline.jpg" "$out/cut-short.jpg"
# The eight EXIF orientations of one picture: the stored pixels are the same.
cjpeg -quality 95 -sample 1x1 src.ppm >orient.jpg
for n in 1 2 3 4 5 6 7 8; do
  exiftool -q -o "$out/orientation-$n.jpg" -Orientation#="$n" orient.jpg
done

# GIF: interlaced, and a first picture with a local colour table and no global
# one (ImageMagick writes a global table; the bytes are moved, the pixels stay).
convert src.ppm -colors 16 -interlace GIF "$out/interlaced.gif"
convert src.ppm -colors 16 global.gif
python3 - global.gif "$out/local-table.gif" <<'PY'
import sys
d = bytearray(open(sys.argv[1], "rb").read())
flags = d[10]
assert flags & 0x80, "no global table to move"
size = 3 << ((flags & 7) + 1)
table = d[13:13 + size]
rest = d[13 + size:]
at = 0
while rest[at] == 0x21:  # extensions: introducer, label, sub-blocks
    at += 2
    while rest[at]:
        at += rest[at] + 1
    at += 1
assert rest[at] == 0x2C
desc = rest[at:at + 10]
desc[9] = (desc[9] & 0x40) | 0x80 | (flags & 7)
out = d[:10] + bytes([flags & 0x70]) + d[11:13] + rest[:at] + desc + table + rest[at + 10:]
open(sys.argv[2], "wb").write(out)
PY
half "$out/interlaced.gif" "$out/cut-short.gif"

# TIFF: strips and tiles in each compression, and the colour models.
convert src.ppm -compress none rgb.tif
tiffcp -c none -r 5 rgb.tif "$out/strips-none.tif"
tiffcp -c lzw:2 -r 8 rgb.tif "$out/strips-lzw.tif"
tiffcp -c zip -t -w 16 -l 16 rgb.tif "$out/tiles-deflate.tif"
tiffcp -c packbits rgb.tif "$out/strips-packbits.tif"
tiffcp -c jpeg:90 -r 16 rgb.tif "$out/strips-jpeg.tif"
tiffcp -c jpeg:90 -t -w 32 -l 32 rgb.tif "$out/tiles-jpeg.tif"
convert src.ppm -colorspace Gray -threshold 50% -depth 1 -compress none bw.tif
tiffcp -c g3 bw.tif "$out/fax-g3.tif"
tiffcp -c g4 bw.tif "$out/fax-g4.tif"
convert grey.pgm -compress lzw "$out/grey.tif"
convert src.ppm -depth 16 -compress zip "$out/rgb-16bit.tif"
convert src.ppm -colorspace CMYK -depth 8 -compress lzw "$out/cmyk.tif"
convert src.ppm -colors 32 -type Palette -compress lzw "$out/palette.tif"
convert grey.pgm -compress none grey-page.tif
tiffcp "$out/strips-lzw.tif" grey-page.tif "$out/two-pages.tif"
half "$out/strips-lzw.tif" "$out/cut-short.tif"

# WebP: lossless, alpha in both codings, and an animation of two frames.
convert src.ppm src.png
convert src.ppm \( -size 61x43 gradient:white-black \) -alpha off -compose copy_opacity -composite alpha.png
cwebp -quiet -lossless src.png -o "$out/lossless.webp"
cwebp -quiet -q 80 src.png -o "$out/lossy.webp"
cwebp -quiet -q 80 alpha.png -o "$out/lossy-alpha.webp"
cwebp -quiet -lossless alpha.png -o "$out/lossless-alpha.webp"
convert src.ppm -flop flop.png
img2webp -loop 0 -lossless src.png -d 100 flop.png -o "$out/animation.webp"
half "$out/lossy.webp" "$out/cut-short.webp"
