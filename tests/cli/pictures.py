#!/usr/bin/env python3
"""Small pictures for the command-line checks, and a reader that prints any of
them (1-, 4-, 8- or 24-bit BMP, 8-bit RGB or palette PNG) as "w h" and rows of
"r,g,b" top-down, so outputs are compared pixel for pixel.

  pictures.py bmp FILE W H [border|plain] [X,Y=R,G,B ...]   a 24-bit BMP
  pictures.py bmp8 FILE W H                                  an 8-bit BMP, same pixels
  pictures.py dump FILE [L,T,R,B]                            the pixels (of a rectangle)
  pictures.py hash FILE                                      "w h HASH": FNV-1a 32 over R, G, B, top row first,
                                                             as the conformance tables of tests/data record it
  pictures.py pngs DIR FIRST COUNT                           8 x 6 PNGs DIR/sNNNN.png, each its own pixels
  pictures.py bmps DIR FIRST COUNT                           24-bit BMPs DIR/sNNNN.bmp, pixels other than the PNGs'
  pictures.py owners OUT EXT L,T,R,B LOG...                  of the runs' logs, exactly one says OK for each output
                                                             (the others Skip), and the output holds its source's crop
  pictures.py crops OUT EXT L,T,R,B SOURCES...               every source's crop is OUT/NAME.EXT, nothing else is in OUT
  pictures.py flatpng FILE W H                               an RGB PNG of one colour: large pictures in small files
  pictures.py photo FILE W H                                 an RGB PNG of gradients with noise, as a photo compresses
  pictures.py scan FILE W H L,T,R,B SEED                     a scanned page as a 24-bit BMP: paper white 249 with up
                                                             to 6 of noise a channel, a grey photograph in L,T,R,B
"""
import os
import struct
import sys
import zlib


def pixel(x, y, w, h, border):
    if border and (x < 2 or y < 2 or x >= w - 2 or y >= h - 2):
        return (255, 255, 255)
    return ((x * 10) % 256, (y * 10) % 256, 7)


def write_bmp(path, w, h, px):
    stride = (w * 3 + 3) // 4 * 4
    rows = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes((b, g, r)) for (r, g, b) in (px(x, y) for x in range(w)))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    open(path, "wb").write(head + info + rows)


def write_bmp8(path, w, h, px):
    colours = []
    index = {}
    for y in range(h):
        for x in range(w):
            c = px(x, y)
            if c not in index:
                index[c] = len(colours)
                colours.append(c)
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours) + b"\0" * 4 * (256 - len(colours))
    stride = (w + 3) // 4 * 4
    rows = b""
    for y in range(h - 1, -1, -1):
        row = bytes(index[px(x, y)] for x in range(w))
        rows += row + b"\0" * (stride - len(row))
    off = 54 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, 0, 0, 0, 256, 0)
    head = struct.pack("<2sIHHI", b"BM", off + len(rows), 0, 0, off)
    open(path, "wb").write(head + info + table + rows)


def write_png_of_data(path, w, h, data):
    """An 8-bit RGB PNG whose image data (the filtered rows, deflated) is data."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def write_png(path, w, h, px):
    raw = b"".join(b"\0" + b"".join(bytes(px(x, y)) for x in range(w)) for y in range(h))
    write_png_of_data(path, w, h, zlib.compress(raw))


def numbered(i):
    # No two files share a pixel of the crop: the number is in red and green.
    return lambda x, y: (i % 256, i // 256, (x * 10 + y) % 256)


def read_any(path):
    d = open(path, "rb").read()
    return read_png(d) if d[:4] == b"\x89PNG" else read_bmp(d)


def check_crops(out, ext, rect, folders):
    l, t, r, b = rect
    problems = []
    expected = set()
    for sources, name in sorted((f, n) for f in folders for n in os.listdir(f)):
        stem = name.split(".")[0]
        target = stem + "." + ext
        expected.add(target)
        _, _, src = read_any(os.path.join(sources, name))
        want = [row[l:r] for row in src[t:b]]
        path = os.path.join(out, target)
        if not os.path.exists(path):
            problems.append("missing " + target)
            continue
        try:
            w, h, rows = read_any(path)
        except (Exception, SystemExit) as e:  # a damaged output is one of the faults looked for
            problems.append("unreadable %s: %s" % (target, e))
            continue
        if (w, h) != (r - l, b - t) or rows != want:
            problems.append("%s does not hold the crop of %s" % (target, name))
    for name in sorted(set(os.listdir(out)) - expected):
        problems.append("left in the output folder: " + name)
    for p in problems:
        print(p)
    return not problems


def check_owners(out, ext, rect, logs):
    l, t, r, b = rect
    problems = []
    said = {}  # output name: [(source, outcome)]
    for log in logs:
        lines = [x.rstrip("\r\n") for x in open(log, encoding="utf-8", errors="replace")]
        for i, line in enumerate(lines):
            if "-->" not in line:
                continue
            source, output = (part.replace("\\", "/") for part in line.split("-->"))
            outcome = lines[i + 1] if i + 1 < len(lines) else ""
            said.setdefault(os.path.basename(output), []).append((source, outcome))
    for name, claims in sorted(said.items()):
        ok = [s for s, o in claims if o == "...OK"]
        others = [o for s, o in claims if o != "...OK" and o != "...Skip"]
        if len(ok) != 1 or others:
            problems.append("%s: %s" % (name, claims))
            continue
        _, _, src = read_any(ok[0])
        want = [row[l:r] for row in src[t:b]]
        try:
            w, h, rows = read_any(os.path.join(out, name))
        except (Exception, SystemExit) as e:
            problems.append("unreadable %s: %s" % (name, e))
            continue
        if (w, h) != (r - l, b - t) or rows != want:
            problems.append("%s does not hold the crop of %s, whose log says OK" % (name, ok[0]))
    for name in sorted(set(os.listdir(out)) - set(said)):
        problems.append("left in the output folder: " + name)
    for p in problems:
        print(p)
    return not problems


def read_bmp(d):
    off, = struct.unpack_from("<I", d, 10)
    w, h = struct.unpack_from("<ii", d, 18)
    bpp, = struct.unpack_from("<H", d, 28)
    stride = (w * bpp + 31) // 32 * 4
    table = []
    if bpp <= 8:
        n, = struct.unpack_from("<I", d, 46)
        n = n or (1 << bpp)
        table = [(d[54 + 4 * i + 2], d[54 + 4 * i + 1], d[54 + 4 * i]) for i in range(n)]
    rows = []
    for y in range(h):
        r = off + (h - 1 - y) * stride
        if bpp == 24:
            rows.append([(d[r + 3 * x + 2], d[r + 3 * x + 1], d[r + 3 * x]) for x in range(w)])
        elif bpp in (1, 4, 8):
            mask = (1 << bpp) - 1
            rows.append([table[(d[r + x * bpp // 8] >> (8 - bpp - x * bpp % 8)) & mask] for x in range(w)])
        else:
            raise SystemExit("unsupported BMP depth %d" % bpp)
    return w, h, rows


def read_png(d):
    pos = 8
    idat = b""
    plte = []
    while pos < len(d):
        n, kind = struct.unpack_from(">I4s", d, pos)
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if depth != 8 or interlace or ctype not in (2, 3):
        raise SystemExit("unsupported PNG")
    bpp = 3 if ctype == 2 else 1
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    p = 0
    for _ in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        prev = line
        if ctype == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(w)])
        else:
            rows.append([plte[line[x]] for x in range(w)])
    return w, h, rows


def scan_pixel(x, y, rect, seed):
    l, t, r, b = rect
    inside = l <= x < r and t <= y < b
    base = 40 + ((x - l) * 3 + (y - t) * 2 + seed * 10) % 140 if inside else 249
    def noise(c):
        h = (x * 73856093 ^ y * 19349663 ^ (c + 1) * 83492791 ^ seed * 2654435761) & 0xFFFFFFFF
        return h % 13 - 6
    return tuple(max(0, min(255, base + noise(c))) for c in range(3))


def main():
    cmd = sys.argv[1]
    if cmd in ("bmp", "bmp8"):
        path, w, h = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        border = len(sys.argv) <= 5 or sys.argv[5] != "plain"
        changes = {}
        for c in sys.argv[6:]:
            at, rgb = c.split("=")
            changes[tuple(map(int, at.split(",")))] = tuple(map(int, rgb.split(",")))
        px = lambda x, y: changes.get((x, y), pixel(x, y, w, h, border))
        (write_bmp if cmd == "bmp" else write_bmp8)(path, w, h, px)
    elif cmd == "dump":
        d = open(sys.argv[2], "rb").read()
        w, h, rows = read_png(d) if d[:4] == b"\x89PNG" else read_bmp(d)
        l, t, r, b = map(int, sys.argv[3].split(",")) if len(sys.argv) > 3 else (0, 0, w, h)
        print(r - l, b - t)
        for y in range(t, b):
            print(" ".join("%d,%d,%d" % rows[y][x] for x in range(l, r)))
    elif cmd == "hash":
        w, h, rows = read_any(sys.argv[2])
        v = 0x811C9DC5
        for row in rows:
            for px in row:
                for c in px:
                    v = ((v ^ c) * 0x01000193) & 0xFFFFFFFF
        print(w, h, "%08x" % v)
    elif cmd == "flatpng":
        path, w, h = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        # Deflated row by row: the rows of a large picture are never held at once.
        c = zlib.compressobj(1)
        row = b"\0" + bytes((90, 140, 200)) * w
        write_png_of_data(path, w, h, b"".join([c.compress(row) for _ in range(h)] + [c.flush()]))
    elif cmd == "photo":
        path, w, h = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        seed, rows = 1, []
        for y in range(h):
            row = bytearray(b"\0")
            for x in range(w):
                seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
                n = (seed >> 16) & 15
                row += bytes(((x * 255 // w + n) & 255, (y * 255 // h + n) & 255, ((x + y) * 128 // (w + h) + n) & 255))
            rows.append(bytes(row))
        write_png_of_data(path, w, h, zlib.compress(b"".join(rows)))
    elif cmd == "scan":
        path, w, h = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        rect, seed = tuple(map(int, sys.argv[5].split(","))), int(sys.argv[6])
        write_bmp(path, w, h, lambda x, y: scan_pixel(x, y, rect, seed))
    elif cmd == "pngs":
        folder, first, count = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        for i in range(first, first + count):
            write_png(os.path.join(folder, "s%04d.png" % i), 8, 6, numbered(i))
    elif cmd == "bmps":
        folder, first, count = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        for i in range(first, first + count):
            write_bmp(os.path.join(folder, "s%04d.bmp" % i), 8, 6, numbered(i + 10000))
    elif cmd == "owners":
        rect = tuple(map(int, sys.argv[4].split(",")))
        sys.exit(0 if check_owners(sys.argv[2], sys.argv[3], rect, sys.argv[5:]) else 1)
    elif cmd == "crops":
        rect = tuple(map(int, sys.argv[4].split(",")))
        sys.exit(0 if check_crops(sys.argv[2], sys.argv[3], rect, sys.argv[5:]) else 1)
    else:
        raise SystemExit(__doc__)


main()
