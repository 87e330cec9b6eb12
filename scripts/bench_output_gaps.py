#!/usr/bin/env python3
"""How promptly a G run's serial output reaches the terminal.

usage: scripts/bench_output_gaps.py BUILD/tarno PROGRAM.hex [SECONDS]

Runs TARNO on a pseudo-terminal, starts a G run of a program that prints
without pause (bench/go_run.asm), and times the terminal's writes during the
run. Prints "output: N screen writes in S s, longest gap G ms, mean gap M ms".
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def drain(fd, seconds):
    """Reads what comes for the given time; gives the arrival times."""
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.005)
        if ready:
            try:
                if os.read(fd, 65536):
                    times.append(time.monotonic())
            except OSError:
                break
    return times


def main():
    tarno, program = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execv(tarno, [tarno, program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drain(fd, 0.5)
    os.write(fd, b"x")  # past the banner
    drain(fd, 0.5)
    os.write(fd, b"g")
    drain(fd, 0.3)
    os.write(fd, b"\r")  # a run without limit
    writes = drain(fd, seconds)
    os.write(fd, b"\x1b")
    drain(fd, 0.3)
    os.write(fd, b"\r")  # End simulation
    drain(fd, 0.3)
    os.write(fd, b"\x1b")
    drain(fd, 0.3)
    os.write(fd, b"y")
    drain(fd, 0.3)
    os.waitpid(pid, 0)
    if len(writes) < 2:
        sys.exit("bench: the G run wrote nothing to the terminal")
    gaps = [b - a for a, b in zip(writes, writes[1:])]
    print("output: %d screen writes in %.1f s, longest gap %.1f ms, mean gap %.1f ms"
          % (len(writes), seconds, max(gaps) * 1000, sum(gaps) / len(gaps) * 1000))


main()
