#!/usr/bin/python3
"""Writes tests/data/pngsuite_golden.csv: what every reference PNG must become.

The pixels come from pypng (Debian's python3-png), a pure-Python decoder that
shares no code with libpng, so the table is an independent decode. Run once and
commit the result; the unit test decodes each file with CDib::Load and compares.

    tests/data/make_pngsuite_golden.py CONTRIB_DIR > tests/data/pngsuite_golden.csv

CONTRIB_DIR is libpng's contrib/ folder (pngsuite/ and testpngs/ inside it).

Columns: file (relative to CONTRIB_DIR), width, height, bitcount, code, hash.
bitcount is the picture's depth (2-bit files are held as 4-bit, alpha dropped).
code is the result code: 0 loaded, 4 deeper than 8 bits per sample, 11 damaged
(broken chunk structure, or pypng refuses its critical chunks: ancillary chunks
are left out before decoding, since the reader takes nothing from them but text). hash is FNV-1a 32 over the R, G, B bytes of every pixel, top
row first: palette indices looked up in PLTE (missing entries black), grey levels
widened as the picture's colour table does (1 bit: 0/255; 2, 4 and 8 bits: level
i * (256 // (2^n - 1))), alpha dropped without blending, tRNS and gamma ignored.
"""
import glob
import os
import struct
import sys

import png


def fnv1a(data, h=0x811C9DC5):
    for b in data:
        h ^= b
        h = (h * 0x01000193) & 0xFFFFFFFF
    return h


def grey_level(v, depth):
    if depth == 1:
        return 255 if v else 0
    return v * (256 // ((1 << depth) - 1))


def critical_chunks_only(data):
    """The file with its ancillary chunks left out, or None when the chunk
    structure itself is broken. The reader under test takes nothing from
    ancillary chunks but text, and libpng skips damaged ones with a warning,
    while pypng refuses some of them outright."""
    sig = b'\x89PNG\r\n\x1a\n'
    if data[:8] != sig:
        return None
    out = bytearray(sig)
    p = 8
    while p + 12 <= len(data):
        n = struct.unpack('>I', data[p:p + 4])[0]
        kind = data[p + 4:p + 8]
        if p + 12 + n > len(data):
            return None
        if kind[0:1].isupper():
            out += data[p:p + 12 + n]
        p += 12 + n
        if kind == b'IEND':
            return bytes(out)
    return None


def golden(path):
    with open(path, 'rb') as f:
        data = critical_chunks_only(f.read())
    if data is None:
        return (0, 0, 0, 11, 0)
    reader = png.Reader(bytes=data)
    try:
        # read() leaves palette indices and grey levels alone (no tRNS or gamma
        # applied); asDirect() would expand tRNS into alpha.
        width, height, rows, info = reader.read()
        rows = [bytes(bytearray(r)) if info['bitdepth'] <= 8 else list(r) for r in rows]
    except Exception:
        return (0, 0, 0, 11, 0)
    depth = info['bitdepth']
    planes = info['planes']
    # A PLTE in an RGB file is only a suggestion; the pixels are RGB.
    palette = info.get('palette') if reader.color_type == 3 else None
    greyscale = info['greyscale']
    if depth > 8:
        return (width, height, 0, 4, 0)
    if palette is not None:
        bits = 4 if depth == 2 else depth
    elif greyscale:
        bits = 4 if depth == 2 else depth
    else:
        bits = 24
    h = 0x811C9DC5
    for row in rows:
        out = bytearray()
        for x in range(width):
            px = row[x * planes:(x + 1) * planes]
            if palette is not None:
                entry = palette[px[0]] if px[0] < len(palette) else (0, 0, 0)
                out += bytes(entry[:3])
            elif greyscale:
                g = grey_level(px[0], depth)
                out += bytes((g, g, g))
            else:
                out += bytes(px[:3])
        h = fnv1a(out, h)
    return (width, height, bits, 0, h)


def main():
    contrib = sys.argv[1]
    files = sorted(glob.glob(os.path.join(contrib, 'pngsuite', '*.png')) +
                   glob.glob(os.path.join(contrib, 'pngsuite', 'interlaced', '*.png')) +
                   glob.glob(os.path.join(contrib, 'testpngs', '*.png')) +
                   glob.glob(os.path.join(contrib, 'testpngs', 'crashers', '*.png')))
    print('file,width,height,bitcount,code,hash')
    for path in files:
        w, ht, bits, code, hsh = golden(path)
        print('%s,%d,%d,%d,%d,%08x' % (os.path.relpath(path, contrib), w, ht, bits, code, hsh))


if __name__ == '__main__':
    main()
