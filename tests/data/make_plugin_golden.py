#!/usr/bin/python3
"""Writes tests/data/plugin_golden.csv: what every picture the import plug-ins
are tried on must become.

The pictures are the libraries' own test files from Debian's source packages
(libjpeg-turbo testimages/, giflib pic/ and tests/, libtiff test/images/,
libwebp's examples and webp_js) and the small ones of tests/data/plugins/ (see
make_plugin_fixtures.sh). The pixels come from each library's own tool, not from
the plug-ins: djpeg (-dct int, the plug-in's DCT method), tiff2rgba, dwebp, and
ImageMagick for GIF, for an animated WebP and for the inks of a CMYK JPEG (the
standard (255 - C)(255 - K) / 255, rounded). An EXIF orientation is applied to
djpeg's pixels with ImageMagick's -auto-orient. Run once and commit the result:

    tests/data/make_plugin_golden.py THIRD_PARTY_DIR > tests/data/plugin_golden.csv

THIRD_PARTY_DIR is build/third_party, where scripts/setup.sh unpacks the sources.

Columns: file, width, height, bitcount, code, hash. file is "PACKAGE/path" in the
unpacked source of PACKAGE, or "tests/..." in this repository. bitcount is the
picture's depth (a grey JPEG and a grey TIFF 8, a bilevel TIFF 1, every GIF 8,
the rest 24). code is the load's result code: 0, or for a refused file the code
REFUSED gives with its reason. hash is FNV-1a 32 over the R, G, B bytes of every
pixel, top row first.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Files the tools refuse too, and the code the load must give them.
REFUSED = {
    "testorig12.jpg": (22, "12-bit samples: a variant the 8-bit library does not read"),
    "test_float64_predictor2_be_lzw.tif": (22, "64-bit floating-point samples"),
    "test_float64_predictor2_le_lzw.tif": (22, "64-bit floating-point samples"),
    "miniswhite-1c-1b.g3": (4, "raw fax data without a TIFF around it: no plug-in recognises it"),
    "cut-short.jpg": (30, "the data ends in the middle of the picture"),
    "cut-short.gif": (30, "the data ends in the middle of the picture"),
    "cut-short.webp": (30, "the data ends in the middle of the picture"),
    "cut-short.tif": (23, "a strip's data is cut: libtiff reports it damaged"),
}

SOURCES = [
    ("libjpeg-turbo", "testimages/*.jpg"),
    ("giflib", "pic/*.gif"),
    ("giflib", "tests/*.gif"),
    ("tiff", "test/images/*.tif*"),
    ("tiff", "test/images/*.g3"),
    ("libwebp", "examples/*.webp"),
    ("libwebp", "webp_js/*.webp"),
]

ORIENT = {1: "TopLeft", 2: "TopRight", 3: "BottomRight", 4: "BottomLeft",
          5: "LeftTop", 6: "RightTop", 7: "RightBottom", 8: "LeftBottom"}


def fnv1a(data, h=0x811C9DC5):
    for b in data:
        h ^= b
        h = (h * 0x01000193) & 0xFFFFFFFF
    return h


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kw).stdout


def ok(args):
    return subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def im_rgb(path, *ops):
    """Width, height and R, G, B bytes of a picture as ImageMagick reads it (its
    first frame or page)."""
    if not path.endswith("]"):
        path += "[0]"
    size = run(["identify", "-format", "%w %h\n", path]).decode().split("\n")[0].split()
    w, h = int(size[0]), int(size[1])
    data = run(["convert", path, *ops, "-depth", "8", "rgb:-"])
    return w, h, data


def jpeg_reference(path, tmp):
    space = run(["identify", "-format", "%[colorspace]", path]).decode()
    if space == "CMYK":
        w, h, _ = im_rgb(path)
        inks = run(["convert", path, "-depth", "8", "cmyk:-"])
        rgb = bytearray()
        for i in range(0, len(inks), 4):
            c, m, y, k = inks[i:i + 4]
            rgb += bytes(((255 - v) * (255 - k) + 127) // 255 for v in (c, m, y))
        return w, h, 24, bytes(rgb)
    out = os.path.join(tmp, "djpeg.pnm")
    with open(out, "wb") as f:
        f.write(run(["djpeg", "-dct", "int", "-pnm", path]))
    grey = open(out, "rb").read(2) == b"P5"
    orientation = run(["exiftool", "-n", "-s3", "-Orientation", path]).decode().strip()
    ops = []
    if orientation and int(orientation) != 1:
        ops = ["-orient", ORIENT[int(orientation)], "-auto-orient"]
    w, h, data = im_rgb(out, *ops)
    if ops and int(orientation) >= 5:
        w, h = h, w
    return w, h, 8 if grey else 24, data


def tiff_bits(path):
    # tiffinfo may end with an error after the first directory (a later one is
    # damaged); the first is what counts.
    out = subprocess.run(["tiffinfo", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    info = out.decode(errors="replace").split("TIFF Directory")[1].split("TIFF Directory")[0]
    bits = int(re.search(r"Bits/Sample: (\d+)", info).group(1)) if "Bits/Sample" in info else 1
    spp = int(re.search(r"Samples/Pixel: (\d+)", info).group(1)) if "Samples/Pixel" in info else 1
    photo = re.search(r"Photometric Interpretation: ([a-z-]+)", info)
    photo = photo.group(1) if photo else ""
    if spp == 1 and photo in ("min-is-black", "min-is-white"):
        return 1 if bits == 1 else 8
    return 24


def reference(path, tmp):
    ext = os.path.splitext(path)[1].lower()
    if ext == ".jpg":
        return jpeg_reference(path, tmp)
    if ext == ".gif":
        w, h, data = im_rgb(path, "-alpha", "off")
        return w, h, 8, data
    if ext in (".tif", ".tiff"):
        out = os.path.join(tmp, "rgba.tif")
        run(["tiff2rgba", "-n", "-c", "none", path, out])
        w, h, data = im_rgb(out)
        return w, h, tiff_bits(path), data
    if ext == ".webp":
        out = os.path.join(tmp, "dwebp.ppm")
        if ok(["dwebp", "-quiet", path, "-ppm", "-o", out]):
            w, h, data = im_rgb(out)
        else:  # an animation, which dwebp does not read
            w, h, data = im_rgb(path, "-alpha", "off")
        return w, h, 24, data
    raise ValueError(path)


def main():
    third = sys.argv[1]
    files = []
    for package, pattern in SOURCES:
        folders = [d for d in glob.glob(os.path.join(third, package + "-[0-9]*")) if os.path.isdir(d)]
        assert folders, "no unpacked source of " + package
        for path in sorted(glob.glob(os.path.join(folders[0], pattern))):
            files.append((package + "/" + os.path.relpath(path, folders[0]), path))
    for path in sorted(glob.glob(os.path.join(TOP, "tests", "data", "plugins", "*"))):
        files.append((os.path.relpath(path, TOP), path))
    print("file,width,height,bitcount,code,hash")
    with tempfile.TemporaryDirectory() as tmp:
        for name, path in files:
            base = os.path.basename(path)
            if base in REFUSED:
                print("%s,0,0,0,%d,0" % (name, REFUSED[base][0]))
                continue
            w, h, bits, data = reference(path, tmp)
            assert len(data) == w * h * 3, name
            print("%s,%d,%d,%d,0,%08x" % (name, w, h, bits, fnv1a(data)))


if __name__ == "__main__":
    main()
