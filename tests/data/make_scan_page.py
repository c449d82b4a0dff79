#!/usr/bin/python3
"""Writes tests/data/scan_jpeg85.png: a scanned page after a JPEG round trip.

The page is the one tests/unit/ScanFixture.h makes with its defaults (176 x 248,
a grey photograph at (40, 40)-(136, 208) on paper white 249, noise of up to 6 in
each channel from the same hash, seed 1). ImageMagick's convert (Debian's
imagemagick) writes it as a JPEG of quality 85 with its default subsampling and
reads that back into a 24-bit PNG without metadata, since the tests link no JPEG
codec. Run once and commit the result:

    tests/data/make_scan_page.py tests/data/scan_jpeg85.png
"""
import os
import subprocess
import sys
import tempfile

MASK = 0xFFFFFFFF
NOISE = 6
PAPER = 255 - NOISE
WIDTH, HEIGHT = 176, 248
PHOTO = (40, 40, 136, 208)  # left, top, right, bottom (exclusive)
SEED = 1


def noise(x, y, c, seed):
    h = ((x * 73856093) ^ (y * 19349663) ^ ((c + 1) * 83492791) ^ (seed * 2654435761)) & MASK
    h ^= h >> 13
    h = (h * 0x5BD1E995) & MASK
    h ^= h >> 15
    return h % (2 * NOISE + 1) - NOISE


def pixel(x, y):
    left, top, right, bottom = PHOTO
    if left <= x < right and top <= y < bottom:
        base = 40 + ((x - left) * 3 + (y - top) * 2 + SEED * 10) % 140
    else:
        base = PAPER
    return bytes(max(0, min(255, base + noise(x, y, c, SEED))) for c in range(3))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_scan_page.py OUT.png")
    with tempfile.TemporaryDirectory() as work:
        ppm = os.path.join(work, "page.ppm")
        jpg = os.path.join(work, "page.jpg")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            f.write(b"".join(pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)))
        subprocess.run(["/usr/bin/convert", ppm, "-quality", "85", jpg], check=True)
        subprocess.run(["/usr/bin/convert", jpg, "-strip", "-define", "png:compression-level=9",
                        "PNG24:" + sys.argv[1]], check=True)


if __name__ == "__main__":
    main()
