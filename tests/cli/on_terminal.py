#!/usr/bin/env python3
"""Runs a command with standard input and standard error on a terminal (a pty)
and standard output into a file, as a user at a terminal would run it with the
log redirected. Each time the overwrite question appears on the terminal, the
next answer is typed. Everything the terminal showed goes to TRANSCRIPT.

  on_terminal.py TRANSCRIPT STDOUT [ANSWER ...] -- COMMAND [ARG ...]

Exits with the command's status; 124 when it has not ended within 60 seconds.
"""
import os
import pty
import select
import sys
import time

sep = sys.argv.index("--")
transcript, stdout_path = sys.argv[1], sys.argv[2]
answers = sys.argv[3:sep]
command = sys.argv[sep + 1:]

master, slave = pty.openpty()
out = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
pid = os.fork()
if pid == 0:
    os.setsid()
    os.dup2(slave, 0)
    os.dup2(out, 1)
    os.dup2(slave, 2)
    os.close(master)
    os.execvp(command[0], command)
os.close(slave)
os.close(out)

seen = b""
asked = 0
deadline = time.time() + 60
status = None
while time.time() < deadline:
    r, _, _ = select.select([master], [], [], 0.1)
    if r:
        try:
            data = os.read(master, 4096)
        except OSError:
            data = b""
        seen += data
        # The question ends with its four answers; "[c]" closes the line.
        while seen.count(b"[c]") > asked and asked < len(answers):
            os.write(master, answers[asked].encode() + b"\n")
            asked += 1
    done, st = os.waitpid(pid, os.WNOHANG)
    if done:
        status = st
        # What is still on its way to the terminal: the terminal passes it on a
        # moment after the writes, so it is read until the terminal says that no
        # process holds it any more (EIO), not until it is quiet for a while.
        while True:
            r, _, _ = select.select([master], [], [], max(deadline - time.time(), 0))
            if not r:
                break
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            seen += data
        break
open(transcript, "wb").write(seen)
if status is None:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    sys.exit(124)
sys.exit(os.waitstatus_to_exitcode(status))
