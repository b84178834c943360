#!/usr/bin/env python3
"""The start and end of a process that only answers: `PROGRAM --version`
beside a C program that links libc only and prints one line, built here
with cc and run in the same loop, alternately, so that both meet the same
machine. Each figure is the time from the spawn to the end of the process
and the page faults it took (the dynamic linker's share of a start).

usage: bench/process_start.py PROGRAM [RUNS]      (200 runs each by default)

Prints the medians side by side and their ratio beside the target (within
2x of the libc-only program). Pin it for steadier figures:
taskset -c 2,3 bench/process_start.py build/ansiscope"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

PEER_SOURCE = b'#include <stdio.h>\nint main(void) { puts("peer 1.0"); return 0; }\n'


def build_peer(directory):
    source = os.path.join(directory, "peer.c")
    binary = os.path.join(directory, "peer")
    with open(source, "wb") as f:
        f.write(PEER_SOURCE)
    subprocess.run(["cc", "-O2", "-o", binary, source], check=True)
    return binary


def one_run(argv, null):
    began = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status, usage = os.wait4(pid, 0)
    ended = time.perf_counter()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} ended with status {status}")
    return (ended - began) * 1000, usage.ru_minflt + usage.ru_majflt


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    with tempfile.TemporaryDirectory() as directory:
        peer = build_peer(directory)
        null = os.open(os.devnull, os.O_WRONLY)
        ours, theirs = [], []
        for _ in range(5):  # both into the page cache first
            one_run([program, "--version"], null)
            one_run([peer], null)
        for _ in range(runs):
            ours.append(one_run([program, "--version"], null))
            theirs.append(one_run([peer], null))
    ms = statistics.median(t for t, _ in ours)
    peer_ms = statistics.median(t for t, _ in theirs)
    faults = statistics.median(f for _, f in ours)
    peer_faults = statistics.median(f for _, f in theirs)
    print(f"{os.path.basename(program)} --version, {runs} runs: median {ms:.2f} ms, {faults:.0f} page faults")
    print(f"a C program linking libc only, the same runs: median {peer_ms:.2f} ms, {peer_faults:.0f} page faults")
    print(f"ratio {ms / peer_ms:.2f} (target within 2x)")


main()
