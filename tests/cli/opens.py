#!/usr/bin/env python3
"""Counts how often a command opens each of some files.

  opens.py COUNTS FILE ... -- COMMAND [ARG ...]

Each FILE that is a FIFO has a writer that this script holds for the whole run
(with a reader of its own, opened before the count begins), so that a FIFO the
command opened would never read as ended. The kernel notes every open of a FILE
as it is made (inotify's IN_OPEN), so once the command has ended every open it
made is counted: COUNTS gets a line "N FILE" for each. Standard streams are the
script's; it exits with the command's status.
"""
import ctypes
import os
import stat
import struct
import subprocess
import sys

IN_OPEN = 0x20
IN_NONBLOCK = os.O_NONBLOCK

sep = sys.argv.index("--")
counts_path = sys.argv[1]
files = sys.argv[2:sep]
command = sys.argv[sep + 1:]

held = [os.open(f, os.O_RDWR | os.O_NONBLOCK) for f in files if stat.S_ISFIFO(os.stat(f).st_mode)]
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init1(IN_NONBLOCK)
if watch < 0:
    sys.exit("opens.py: inotify_init1: " + os.strerror(ctypes.get_errno()))
wd_file = {}
for f in files:
    wd = libc.inotify_add_watch(watch, os.fsencode(f), IN_OPEN)
    if wd < 0:
        sys.exit("opens.py: inotify_add_watch " + f + ": " + os.strerror(ctypes.get_errno()))
    wd_file[wd] = f

status = subprocess.call(command)

opened = {f: 0 for f in files}
while True:
    try:
        data = os.read(watch, 65536)
    except BlockingIOError:
        break
    at = 0
    while at < len(data):
        wd, mask, _cookie, length = struct.unpack_from("iIII", data, at)
        at += 16 + length
        if mask & IN_OPEN and wd in wd_file:
            opened[wd_file[wd]] += 1
with open(counts_path, "w") as out:
    for f in files:
        out.write("%d %s\n" % (opened[f], f))
for fd in held:
    os.close(fd)
sys.exit(status if status >= 0 else 128 - status)
