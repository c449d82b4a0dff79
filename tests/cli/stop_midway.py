#!/usr/bin/env python3
"""Stops a batch run while it certainly goes on, however fast the machine.

  stop_midway.py HOW LINE LOG -- COMMAND [ARG ...]

The command's standard output (its log) goes into a pipe that holds one page,
which this script reads. Once a whole line of the log reads LINE, it reads no
more and stops the run: HOW is INT, TERM or HUP for that signal, or "close" to
close its end of the pipe, as a reader that went away. A run cannot write more
of its log than the pipe holds before it is read, so a run whose log is longer
than what was read plus the pipe is still going on when the stop comes. After a
signal the rest of the log is read to the run's end. Everything read goes into
LOG; standard input is the null device, standard error is this script's.

Prints "READ PIPE": the bytes of log read before the stop and the pipe's
capacity, from which the caller tells that the run was in progress. Exits with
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

sep = sys.argv.index("--")
how, line, log_path = sys.argv[1:sep]
command = sys.argv[sep + 1:]
want = line.encode()
limit = float(os.environ.get("SKIV_STOP_LIMIT", "120"))
deadline = time.monotonic() + limit

read_end, write_end = os.pipe()
try:
    fcntl.fcntl(read_end, F_SETPIPE_SZ, 4096)
except OSError:
    pass  # the capacity is read back and reported whatever it is
capacity = fcntl.fcntl(read_end, F_GETPIPE_SZ)
with open(os.devnull, "rb") as null:
    child = subprocess.Popen(command, stdin=null, stdout=write_end)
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
# leaves the pipe before the stop.
current = b""
seen = False
while not seen:
    wait_readable([read_end])
    byte = os.read(read_end, 1)
    if not byte:
        break  # the run ended (or closed its output) before the line came
    log.write(byte)
    if byte == b"\n":
        seen = current.rstrip(b"\r") == want
        current = b""
    else:
        current += byte
read_before = log.tell()

if seen and how == "close":
    os.close(read_end)
    read_end = None
elif seen:
    child.send_signal(getattr(signal, "SIG" + how))

# The rest, until the run has ended; what it wrote before it ended is in the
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
sys.exit(status if status >= 0 else 128 - status)
