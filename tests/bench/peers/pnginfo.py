#!/usr/bin/env python3
"""Prints what a PNG writer chose, so the peers' settings can be checked against
libpng's defaults: size, colour type, zlib level class (FLEVEL of the zlib header:
0 fastest, 1 fast, 2 default = level 6, 3 maximum = levels 7-9), the row filters
used, and the ancillary chunks.

    pnginfo.py FILE.png...
"""
import struct
import sys
import zlib

FILTERS = "NSUAP"  # none, sub, up, average, Paeth
LEVELS = {0: "fastest(0-1)", 1: "fast(2-5)", 2: "default(6)", 3: "max(7-9)"}


def info(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "not a PNG"
    pos, idat, chunks = 8, [], []
    width = height = depth = ctype = interlace = None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        kind = kind.decode("latin-1")
        if kind == "IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == "IDAT":
            idat.append(body)
        elif kind != "IEND":
            chunks.append(kind)
        if kind == "IEND":
            break
    stream = b"".join(idat)
    flevel = stream[1] >> 6 if len(stream) > 1 else -1
    raw = zlib.decompress(stream)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(ctype, 0)
    stride = (width * channels * depth + 7) // 8 + 1
    counts = [0] * 5
    if not interlace:
        for y in range(height):
            t = raw[y * stride] if y * stride < len(raw) else 0
            counts[t if t < 5 else 0] += 1
    used = " ".join(f"{FILTERS[i]}:{n}" for i, n in enumerate(counts) if n) or "?"
    return (f"{len(data)} bytes {width}x{height} depth {depth} colour type {ctype} "
            f"zlib {LEVELS.get(flevel, '?')} filters {used} chunks {','.join(chunks) or '-'}")


for p in sys.argv[1:]:
    print(f"{p}: {info(p)}")
