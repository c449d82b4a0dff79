#!/usr/bin/env python3
"""Draws the program icon res/skiv.ico: a small landscape picture with the
black-and-white selection frame over part of it and a pair of crop corners, at
16, 32 and 48 pixels (32-bit colour with an AND mask). Plain Python.
    python3 res/make_icon.py
"""
import os
import struct

SKY = (90, 170, 235)
SKY_LOW = (170, 215, 250)
HILL = (40, 150, 60)
HILL_DARK = (25, 105, 40)
SUN = (255, 210, 40)
PAPER = (255, 255, 255)
EDGE = (60, 60, 60)
CROP = (200, 30, 30)


def draw(s):
    """Returns s rows of s (r, g, b, a) pixels."""
    px = [[(0, 0, 0, 0)] * s for _ in range(s)]

    def put(x, y, c, a=255):
        if 0 <= x < s and 0 <= y < s:
            px[y][x] = (c[0], c[1], c[2], a)

    u = s / 32.0
    # The picture sheet with a thin edge.
    x0, y0, x1, y1 = round(2 * u), round(4 * u), s - 1 - round(2 * u), s - 1 - round(4 * u)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            t = (y - y0) / max(1, y1 - y0)
            sky = tuple(int(SKY[i] + (SKY_LOW[i] - SKY[i]) * t) for i in range(3))
            # Two hills: a sine-free pair of parabolas.
            h1 = y1 - (y1 - y0) * (0.55 - ((x - x0) / (x1 - x0) - 0.3) ** 2 * 1.6)
            h2 = y1 - (y1 - y0) * (0.40 - ((x - x0) / (x1 - x0) - 0.8) ** 2 * 1.8)
            if y >= h1:
                put(x, y, HILL)
            elif y >= h2:
                put(x, y, HILL_DARK)
            else:
                put(x, y, sky)
    # The sun.
    cx, cy, r = x1 - 7 * u, y0 + 6 * u, max(1.2, 3.2 * u)
    for y in range(s):
        for x in range(s):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r and y0 < y < y1 and x0 < x < x1:
                put(x, y, SUN)
    for x in range(x0, x1 + 1):
        put(x, y0, EDGE)
        put(x, y1, EDGE)
    for y in range(y0, y1 + 1):
        put(x0, y, EDGE)
        put(x1, y, EDGE)
    # The selection: dashes of black and white.
    sx0, sy0 = round(8 * u), round(10 * u)
    sx1, sy1 = s - 1 - round(7 * u), s - 1 - round(8 * u)
    dash = max(1, round(2 * u))
    for x in range(sx0, sx1 + 1):
        c = (0, 0, 0) if ((x - sx0) // dash) % 2 == 0 else PAPER
        put(x, sy0, c)
        put(x, sy1, c)
    for y in range(sy0, sy1 + 1):
        c = (0, 0, 0) if ((y - sy0) // dash) % 2 == 0 else PAPER
        put(sx0, y, c)
        put(sx1, y, c)
    # Crop corners outside the selection, top left and bottom right.
    arm = max(2, round(6 * u))
    thick = max(1, round(2 * u))
    for t in range(thick):
        for i in range(arm):
            put(sx0 - thick + i, sy0 - 1 - t, CROP)
            put(sx0 - 1 - t, sy0 - thick + i, CROP)
            put(sx1 + thick - i, sy1 + 1 + t, CROP)
            put(sx1 + 1 + t, sy1 + thick - i, CROP)
    return px


def image_entry(s):
    px = draw(s)
    header = struct.pack('<IiiHHIIiiII', 40, s, 2 * s, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for y in range(s - 1, -1, -1):
        for (r, g, b, a) in px[y]:
            xor += bytes((b, g, r, a))
    mask_stride = ((s + 31) // 32) * 4
    mask = bytearray()
    for y in range(s - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(s):
            if px[y][x][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(xor) + bytes(mask)


def main():
    sizes = [16, 32, 48]
    images = [image_entry(s) for s in sizes]
    out = bytearray(struct.pack('<HHH', 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'skiv.ico'), 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
