#!/usr/bin/env python3
"""Draws the tool-bar strip res/toolbar.bmp: one 16 x 15 image per button, in the
order of TOOLBAR_BUTTONS in resource.h. Plain Python, no imaging library.

The background is the 16-colour palette's light grey (192, 192, 192), which the
tool bar maps to the button face colour. Run from anywhere:
    python3 res/make_toolbar.py
"""
import os
import re
import struct
import sys

W, H = 16, 15

# The standard 16-colour palette, so the strip is a 4-bit BMP any tool bar loads.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# One letter per palette entry for the pictures below.
INK = {
    'k': 0, 'm': 1, 'G': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, '.': 7,
    'g': 8, 'r': 9, 'l': 10, 'y': 11, 'b': 12, 'f': 13, 'c': 14, 'w': 15,
}


class Canvas:
    def __init__(self):
        self.px = [['.'] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def dashed(self, x0, y0, x1, y1):
        """The selection frame as the view shows it: black and white dashes."""
        for x in range(x0, x1 + 1):
            self.put(x, y0, 'k' if (x - x0) % 2 == 0 else 'w')
            self.put(x, y1, 'k' if (x - x0) % 2 == 0 else 'w')
        for y in range(y0, y1 + 1):
            self.put(x0, y, 'k' if (y - y0) % 2 == 0 else 'w')
            self.put(x1, y, 'k' if (y - y0) % 2 == 0 else 'w')

    def art(self, x0, y0, rows):
        for dy, row in enumerate(rows):
            for dx, c in enumerate(row):
                if c != ' ':
                    self.put(x0 + dx, y0 + dy, c)

    def arrow(self, tx, ty, direction, length, c='k'):
        """A solid arrow whose tip is at (tx, ty): a head three pixels deep and a
        shaft three pixels thick, `length` pixels from tip to tail."""
        for i in range(length):
            half = i if i < 4 else 1
            for d in range(-half, half + 1):
                if direction == 'left':
                    self.put(tx + i, ty + d, c)
                elif direction == 'right':
                    self.put(tx - i, ty + d, c)
                elif direction == 'up':
                    self.put(tx + d, ty + i, c)
                else:
                    self.put(tx + d, ty - i, c)

    def picture(self, x0, y0, x1, y1):
        """A tiny landscape standing for the picture: sky, sun and a green hill."""
        mid = y0 + (y1 - y0 + 1) // 2
        self.fill(x0, y0, x1, y1, 'c')
        self.fill(x0, mid, x1, y1, 'G')
        for x in range(x0, x1 + 1):
            if (x - x0) % 5 in (1, 2):
                self.put(x, mid - 1, 'G')
        self.fill(x1 - 3, y0 + 1, x1 - 2, y0 + 2, 'y')


def open_file():
    c = Canvas()
    c.art(0, 2, [
        " kkkk           ",
        "kooook          ",
        "koooookkkkkkk   ",
        "kooooooooooook  ",
        "kooookkkkkkkkkkk",
        "kookyyyyyyyyyyyk",
        "kokyyyyyyyyyyyk ",
        "kokyyyyyyyyyyyk ",
        "kkyyyyyyyyyyyk  ",
        "kkyyyyyyyyyyyk  ",
        "kkkkkkkkkkkkk   ",
    ])
    return c


def save_as():
    c = Canvas()
    c.art(1, 1, [
        "kkkkkkkkkkkkk ",
        "knwwwwwwwwwnk ",
        "knwgggggggwnk ",
        "knwwwwwwwwwnk ",
        "knwgggggggwnk ",
        "knwwwwwwwwwnk ",
        "knnnnnnnnnnnk ",
        "knnkkkkkkknnk ",
        "knnk..kk.knnk ",
        "knnk..kk.knnk ",
        "knnk..kk.knnk ",
        "kkkkkkkkkkkkk ",
    ])
    # A pencil over the corner: saved under a new name.
    c.art(9, 8, [
        "     r",
        "    rrr",
        "   rrr",
        "  yrr",
        " yyk",
        " kk",
    ])
    return c


def clear_selection():
    c = Canvas()
    c.dashed(1, 1, 14, 13)
    for i in range(9):
        for d in (0, 1):
            c.put(3 + i + d, 3 + i, 'r')
            c.put(12 - i - d, 3 + i, 'r')
    return c


def select_range():
    c = Canvas()
    c.fill(0, 1, 15, 13, '.')
    c.frame(0, 1, 15, 13, 'k')
    c.fill(1, 2, 14, 3, 'n')
    c.fill(12, 2, 13, 3, 'w')
    for y in (6, 10):
        c.art(2, y - 1, ["k k", " k ", "k k"] if y == 6 else ["k k", " k ", " k "])
        c.fill(6, y - 2, 13, y + 1, 'w')
        c.frame(6, y - 2, 13, y + 1, 'g')
        c.art(8, y - 1, ["k kk", "k  k", "k kk"] if y == 6 else ["kk k", " k k", "kk k"])
    return c


def remove_margins():
    c = Canvas()
    c.fill(0, 0, 15, 14, 'm')
    c.picture(4, 4, 11, 10)
    c.dashed(3, 3, 12, 11)
    # Small marks pointing inward from the margin.
    for x, y in ((7, 0), (8, 0), (7, 14), (8, 14)):
        c.put(x, y, 'w')
    c.put(7, 1, 'w'); c.put(8, 1, 'w'); c.put(7, 13, 'w'); c.put(8, 13, 'w')
    for x, y in ((0, 6), (0, 7), (0, 8), (15, 6), (15, 7), (15, 8)):
        c.put(x, y, 'w')
    c.put(1, 7, 'w'); c.put(14, 7, 'w')
    return c


def move(direction):
    c = Canvas()
    c.dashed(1, 1, 14, 13)
    tips = {'left': (3, 7), 'right': (12, 7), 'up': (7, 3), 'down': (7, 11)}
    tx, ty = tips[direction]
    c.arrow(tx, ty, direction, 9 if direction in ('left', 'right') else 9, 'n')
    return c


def resize(direction):
    c = Canvas()
    if direction in ('left', 'right'):
        c.dashed(1, 2, 9, 12)
        c.fill(9, 1, 10, 13, 'r')
        if direction == 'left':
            c.arrow(6, 7, 'left', 9, 'n')
        else:
            c.arrow(15, 7, 'right', 9, 'n')
    else:
        c.dashed(2, 1, 13, 7)
        c.fill(1, 7, 14, 8, 'r')
        if direction == 'up':
            c.arrow(7, 3, 'up', 9, 'n')
        else:
            c.arrow(7, 14, 'down', 7, 'n')
    return c


def inside():
    c = Canvas()
    c.frame(0, 0, 15, 14, 'g')
    c.picture(4, 4, 11, 10)
    c.dashed(3, 3, 12, 11)
    return c


def outside():
    c = Canvas()
    c.picture(0, 0, 15, 14)
    c.fill(4, 4, 11, 10, '.')
    c.dashed(3, 3, 12, 11)
    return c


def about():
    c = Canvas()
    cx, cy, r = 7.5, 7.0, 7.0
    for y in range(H):
        for x in range(W):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= r - 0.5:
                c.put(x, y, 'b')
            elif d <= r + 0.3:
                c.put(x, y, 'n')
    c.art(5, 2, [
        " www ",
        "ww ww",
        "   ww",
        "  ww ",
        "  ww ",
        "     ",
        "  ww ",
        "  ww ",
    ])
    return c


# The picture of each button's command.
PICTURES = {
    'ID_FILE_OPEN': open_file, 'ID_FILE_SAVE_AS': save_as,
    'ID_EDIT_CLEAR_SELECTION': clear_selection, 'ID_EDIT_SELECT_RANGE': select_range,
    'ID_EDIT_REMOVE_MARGINS': remove_margins,
    'ID_MOVE_LEFT': lambda: move('left'), 'ID_MOVE_RIGHT': lambda: move('right'),
    'ID_MOVE_UP': lambda: move('up'), 'ID_MOVE_DOWN': lambda: move('down'),
    'ID_RESIZE_LEFT': lambda: resize('left'), 'ID_RESIZE_RIGHT': lambda: resize('right'),
    'ID_RESIZE_UP': lambda: resize('up'), 'ID_RESIZE_DOWN': lambda: resize('down'),
    'ID_VIEW_INSIDE': inside, 'ID_VIEW_OUTSIDE': outside,
    'ID_APP_ABOUT': about,
}


def toolbar_buttons(resource_h):
    """The command names of TOOLBAR_BUTTONS in resource.h, separators left out."""
    with open(resource_h, encoding='utf-8') as f:
        text = f.read()
    m = re.search(r'^#define TOOLBAR_BUTTONS((?:.*\\\n)*.*)$', text, re.M)
    if not m:
        sys.exit('make_toolbar.py: no TOOLBAR_BUTTONS in ' + resource_h)
    names = [n.strip() for n in m.group(1).replace('\\\n', ' ').split(',')]
    return [n for n in names if n != '0']


def write_bmp4(path, width, height, pixel):
    """A bottom-up 4-bit BMP with the palette above; pixel(x, y) is an index."""
    stride = ((width * 4 + 31) // 32) * 4
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            v = pixel(x, y)
            if x % 2 == 0:
                row[x // 2] |= v << 4
            else:
                row[x // 2] |= v
        rows += row
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    off = 14 + 40 + len(table)
    head = struct.pack('<2sIHHI', b'BM', off + len(rows), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(rows), 3780, 3780, 16, 16)
    with open(path, 'wb') as f:
        f.write(head + info + table + rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    names = toolbar_buttons(os.path.join(here, 'resource.h'))
    missing = [n for n in names if n not in PICTURES]
    if missing:
        sys.exit('make_toolbar.py: no picture for ' + ', '.join(missing))
    buttons = [PICTURES[n]() for n in names]
    width = W * len(buttons)

    def pixel(x, y):
        return INK[buttons[x // W].px[y][x % W]]

    write_bmp4(os.path.join(here, 'toolbar.bmp'), width, H, pixel)


if __name__ == '__main__':
    main()
