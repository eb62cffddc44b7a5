#!/usr/bin/env python3
"""The profile run: kvt on a pseudo-terminal of its own, as a user runs it,
with a line that carries a few MiB of session text (stream.py). Once the
end mark is on kvt's screen, the keys F1, z, 1 end kvt normally, which
writes the profile. It runs twice: as a terminal alone, and with a script
program that waits through the text for the end mark, as a program waits
for a device's prompt; the two runs add up in the profile. Exits with
kvt's first failing status, or 1 when a run did not end."""
import fcntl
import os
import select
import shlex
import struct
import subprocess
import sys
import tempfile
import termios
import time

kvt = os.path.abspath(sys.argv[1])
size = sys.argv[2] if len(sys.argv) > 2 else str(4 << 20)
here = os.path.dirname(os.path.abspath(__file__))
END_MARK = b"KVT-PROFILE-END"

PROGRAM = (b'; Waits through the session text for its end mark.\r\n'
           b'WAITW "#255,' + END_MARK + b'"\r\n'
           b'END "0"\r\n')


def run(program):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory() as work:
        return run_in(work, master, slave, env, program)


def run_in(work, master, slave, env, program):
    line = "pipe:python3 %s %s" % (shlex.quote(os.path.join(here, "stream.py")), shlex.quote(size))
    command = [kvt, "--line", line]
    if program:
        with open(os.path.join(work, "TRAIN.PRG"), "wb") as f:
            f.write(PROGRAM)
        command.append("TRAIN")
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                             cwd=work, env=env, start_new_session=True)
    os.close(slave)
    seen = b""
    deadline = time.monotonic() + 120
    status = None
    while status is None and time.monotonic() < deadline and END_MARK not in seen:
        status = child.poll()
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                seen = (seen + os.read(master, 65536))[-4096:]
            except OSError:
                break
    if status is None and END_MARK in seen:
        for key in (b"\x1bOP", b"z", b"1"):  # F1, then the main menu's end and its answer
            os.write(master, key)
            time.sleep(0.3)
            while select.select([master], [], [], 0)[0]:
                try:
                    os.read(master, 65536)
                except OSError:
                    break
        try:
            status = child.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
    os.close(master)
    if status is None:
        child.kill()
        child.wait()
        return 1
    return status


for with_program in (False, True):
    result = run(with_program)
    if result != 0:
        sys.exit(result)
sys.exit(0)
