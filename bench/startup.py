#!/usr/bin/env python3
"""Start-up and exit of the program as a user meets them, on a terminal of
its own: the time from the start of the process to the main menu drawn, and
from a SIGTERM (which wakes the program at once, where a key on the animated
menu waits for the end of its frame) to the end of the process.

usage: bench/startup.py PROGRAM [RUNS]      (20 runs by default)

Prints the median and the slowest run of each beside the targets (start-up
median under 10 ms, no run over 20 ms)."""
import os
import select
import statistics
import sys
import time

from pty_terminal import read_until, start_on_terminal

MENU_TEXT = b"Change Directory"


def one_run(program, directory):
    began = time.monotonic()
    pid, fd = start_on_terminal([program], directory)
    found, _ = read_until(fd, lambda seen: MENU_TEXT in seen, 10)
    drawn = time.monotonic()
    if not found:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(fd)
        return None
    # Let the first animation steps run, then end the program.
    read_until(fd, None, 0.2)
    left = time.monotonic()
    os.kill(pid, 15)
    while True:
        ready, _, _ = select.select([fd], [], [], 5)
        try:
            if not ready or not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    ended = time.monotonic()
    os.close(fd)
    return (drawn - began) * 1000, (ended - left) * 1000


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    directory = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
    starts, exits = [], []
    for _ in range(runs):
        result = one_run(program, directory)
        if result is None:
            print("a run did not draw the menu within 10 s")
            continue
        starts.append(result[0])
        exits.append(result[1])
    if not starts:
        sys.exit(1)
    print(f"start-up to the menu drawn, {len(starts)} runs: median {statistics.median(starts):.1f} ms "
          f"(target under 10), slowest {max(starts):.1f} ms (target at most 20), fastest {min(starts):.1f} ms")
    print(f"SIGTERM on the menu to the end of the process: median {statistics.median(exits):.1f} ms, "
          f"slowest {max(exits):.1f} ms (no 100 ms join)")


main()
