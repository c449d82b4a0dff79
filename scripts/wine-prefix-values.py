#!/usr/bin/env python3
"""Prints, as a registry file for regedit, those of the given values that a Wine
prefix's user.reg does not hold yet; prints nothing when it holds them all.

    wine-prefix-values.py PREFIX/user.reg 'KEY|NAME|DATA'...

KEY is below HKEY_CURRENT_USER, DATA a string. Keys and names compare without
regard to case, as the registry does. The output is UTF-8 with LF line ends;
regedit wants UTF-16 with a byte-order mark and CR LF (scripts/wine-env.sh
converts it).
"""
import sys


def unescape(text):
    """A key, name or string as Wine's registry files write it: \\\\, \\" and
    \\xHHHH (at most four hex digits; Wine pads when a hex digit follows)."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                j = i + 2
                while j < len(text) and j < i + 6 and text[j] in "0123456789abcdefABCDEF":
                    j += 1
                out.append(chr(int(text[i + 2 : j], 16)))
                i = j
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def quoted_prefix(line):
    """The quoted text at the start of line and the rest after it."""
    i = 1
    while i < len(line) and line[i] != '"':
        i += 2 if line[i] == "\\" else 1
    return line[1:i], line[i + 1 :]


def held_values(path):
    held = set()
    try:
        with open(path, encoding="ascii", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return held
    key = None
    for line in lines:
        if line.startswith("["):
            key = unescape(line[1 : line.rindex("]")]).lower()
        elif line.startswith('"') and key is not None:
            name, rest = quoted_prefix(line)
            if rest.startswith('="'):
                data, _ = quoted_prefix(rest[1:])
                held.add((key, unescape(name).lower(), unescape(data)))
    return held


def reg_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    held = held_values(sys.argv[1])
    missing = {}
    for value in sys.argv[2:]:
        key, name, data = value.split("|")
        if (key.lower(), name.lower(), data) not in held:
            missing.setdefault(key, []).append((name, data))
    if not missing:
        return
    lines = ["Windows Registry Editor Version 5.00", ""]
    for key, values in missing.items():
        lines.append("[HKEY_CURRENT_USER\\" + key + "]")
        lines.extend(reg_quote(name) + "=" + reg_quote(data) for name, data in values)
        lines.append("")
    sys.stdout.write("\n".join(lines) + "\n")


main()
