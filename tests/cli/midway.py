#!/usr/bin/env python3
"""Acts on a run of a command while it certainly goes on, however fast the machine.

  midway.py [--closed FD,...] HOW LINE LOG -- COMMAND [ARG ...]

The command's standard output (its log) goes into a pipe that holds one page,
which this script reads. Once a whole line of the log reads LINE, it reads no
more and acts, HOW being:
  INT, TERM, HUP   that signal to the command;
  close            its end of the pipe closed, as a reader that went away;
  fds              a look at what the command's descriptors 0 to 2 are.
A command cannot write more of its log than the pipe holds before it is read,
so one whose whole log is longer than what was read plus the pipe is still
going on when the script acts. Unless the pipe was closed, the rest of the log
is read to the command's end. Everything read goes into LOG. Standard input is
the null device and standard error this script's, but for the descriptors
--closed names, which the command starts without.

Prints "READ PIPE", the bytes of log read before acting and the pipe's
capacity, from which the caller tells that the command was in progress; for
fds then a line "FD TARGET" for each of 0 to 2 ("closed" for none). Exits with
the command's status; 124 when it has not ended within SKIV_STOP_LIMIT seconds
(120 unless set), after which it is killed.
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import time

F_SETPIPE_SZ = 1031
F_GETPIPE_SZ = 1032

args = sys.argv[1:]
closed = []
if args[0] == "--closed":
    closed = [int(fd) for fd in args[1].split(",")]
    args = args[2:]
sep = args.index("--")
how, line, log_path = args[:sep]
command = args[sep + 1:]
want = line.encode()
limit = float(os.environ.get("SKIV_STOP_LIMIT", "120"))
deadline = time.monotonic() + limit

read_end, write_end = os.pipe()
try:
    fcntl.fcntl(read_end, F_SETPIPE_SZ, 4096)
except OSError:
    pass  # the capacity is read back and reported whatever it is
capacity = fcntl.fcntl(read_end, F_GETPIPE_SZ)


def close_named():
    for fd in closed:
        os.close(fd)


with open(os.devnull, "rb") as null:
    child = subprocess.Popen(command, stdin=null, stdout=write_end, preexec_fn=close_named if closed else None)
os.close(write_end)
pidfd = os.pidfd_open(child.pid)


def over_time():
    child.kill()
    child.wait()
    sys.exit(124)


def wait_readable(fds):
    left = deadline - time.monotonic()
    if left <= 0:
        over_time()
    ready, _, _ = select.select(fds, [], [], left)
    if not ready:
        over_time()
    return ready


log = open(log_path, "wb")
# Up to the end of the awaited line one byte at a time, so that nothing after it
# leaves the pipe before the script acts.
current = b""
seen = False
while not seen:
    wait_readable([read_end])
    byte = os.read(read_end, 1)
    if not byte:
        break  # the command ended (or closed its output) before the line came
    log.write(byte)
    if byte == b"\n":
        seen = current.rstrip(b"\r") == want
        current = b""
    else:
        current += byte
read_before = log.tell()

looked = []
if seen and how == "close":
    os.close(read_end)
    read_end = None
elif seen and how == "fds":
    for fd in range(3):
        try:
            looked.append("%d %s" % (fd, os.readlink("/proc/%d/fd/%d" % (child.pid, fd))))
        except OSError:
            looked.append("%d closed" % fd)
elif seen:
    child.send_signal(getattr(signal, "SIG" + how))

# The rest, until the command has ended; what it wrote before it ended is in the
# pipe by then, and is read without waiting once it is.
while read_end is not None:
    ready = wait_readable([read_end, pidfd])
    if read_end in ready:
        data = os.read(read_end, 65536)
        if not data:
            break
        log.write(data)
    elif pidfd in ready:
        os.set_blocking(read_end, False)
        try:
            while True:
                data = os.read(read_end, 65536)
                if not data:
                    break
                log.write(data)
        except BlockingIOError:
            pass
        break
log.close()
left = deadline - time.monotonic()
try:
    status = child.wait(timeout=max(left, 0))
except subprocess.TimeoutExpired:
    over_time()
print(read_before, capacity)
for entry in looked:
    print(entry)
sys.exit(status if status >= 0 else 128 - status)
