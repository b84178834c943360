#!/usr/bin/env python3
"""The start and end of a process, beside a peer started the same way in
the same loop, alternately, so that both meet the same machine.

usage: bench/process_start.py [--runs N] PROGRAM [BEFORE]
       bench/process_start.py --png [--replace] [--runs N] PROGRAM [BEFORE] [-- FILE...]

Without --png: `PROGRAM --version` beside a C program that links libc only
and prints one line (built here with cc), and the start-up of PROGRAM on a
terminal of its own to the main menu drawn. Each figure of a --version is
the time from the spawn to the end of the process and the page faults it
took (the dynamic linker's share of a start). The medians are printed side
by side with the ratio beside the target (within 2x of the libc-only
program), and the start-up's median and slowest beside theirs (under 10 ms,
none over 20 ms). 200 runs of --version, 40 start-ups by default.

With --png: one process a file, `PROGRAM --png --force --out DIR FILE` and
ansilove on the same FILE, taking turns on each file of each round; the
files are the samples' ANSI files unless named. Each program writes into a
directory of its own, emptied before each round (outside the timing), so
that a picture is a new file as in a first run over a collection; with
--replace the pictures of the round before are replaced instead, which on
a file system that discards freed blocks at once costs both programs a
fixed share of their time (the rename over the old picture, the peer's
truncation of it). Prints files a second of
each, measured as the rounds' median, and the ratio beside the target (at
least 4 times ansilove's files a second); where ansilove is not installed,
ours alone and the target named. 30 rounds by default.

BEFORE, another build of the program, is measured in the same loop, in
turn with PROGRAM, and printed beside it.

Pin it for steadier figures: taskset -c 2,3 bench/process_start.py build/ansiscope"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_terminal import read_until, start_on_terminal  # noqa: E402

PEER_SOURCE = b'#include <stdio.h>\nint main(void) { puts("peer 1.0"); return 0; }\n'
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
MENU_TEXT = b"Change Directory"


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
        sys.exit(f"{' '.join(argv)} ended with status {status}")
    return (ended - began) * 1000, usage.ru_minflt + usage.ru_majflt


def one_start_up(program):
    """Milliseconds from the start to the menu drawn; the program is then
    ended by a SIGTERM."""
    began = time.perf_counter()
    pid, fd = start_on_terminal([program], SAMPLES)
    found, _ = read_until(fd, lambda seen: MENU_TEXT in seen, 10)
    drawn = time.perf_counter()
    os.kill(pid, 15 if found else 9)
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    os.close(fd)
    if not found:
        sys.exit(f"{program} did not draw the menu within 10 s")
    return (drawn - began) * 1000


def name_of(program, programs):
    """The program's path as given when two builds share a base name."""
    names = [os.path.basename(p) for p in programs]
    return program if names.count(os.path.basename(program)) > 1 else os.path.basename(program)


def process_start(programs, runs):
    with tempfile.TemporaryDirectory() as directory:
        peer = build_peer(directory)
        null = os.open(os.devnull, os.O_WRONLY)
        ours = {p: [] for p in programs}
        theirs = []
        for _ in range(5):  # all into the page cache first
            for p in programs:
                one_run([p, "--version"], null)
            one_run([peer], null)
        for _ in range(runs):
            for p in programs:
                ours[p].append(one_run([p, "--version"], null))
            theirs.append(one_run([peer], null))
    peer_ms = statistics.median(t for t, _ in theirs)
    peer_faults = statistics.median(f for _, f in theirs)
    print(f"--version, {runs} runs each, in turn:")
    print(f"  a C program linking libc only: median {peer_ms:.2f} ms, {peer_faults:.0f} page faults")
    for p in programs:
        ms = statistics.median(t for t, _ in ours[p])
        faults = statistics.median(f for _, f in ours[p])
        print(f"  {name_of(p, programs)}: median {ms:.2f} ms, {faults:.0f} page faults, "
              f"ratio {ms / peer_ms:.2f} (target within 2x)")


def start_up(programs, runs):
    times = {p: [] for p in programs}
    for p in programs:
        one_start_up(p)
    for _ in range(runs):
        for p in programs:
            times[p].append(one_start_up(p))
    print(f"start-up to the menu drawn, {runs} runs each, in turn:")
    for p in programs:
        t = times[p]
        print(f"  {name_of(p, programs)}: median {statistics.median(t):.1f} ms (target under 10), "
              f"slowest {max(t):.1f} ms (target at most 20), fastest {min(t):.1f} ms")


def png_start(programs, runs, files, replace):
    peer = shutil.which("ansilove")
    with tempfile.TemporaryDirectory() as out:
        null = os.open(os.devnull, os.O_WRONLY)
        places = [os.path.join(out, str(i)) for i in range(len(programs) + 1)]

        def ours(i, f):
            return [programs[i], "--png", "--force", "--out", places[i], f]

        def theirs(f):
            return [peer, "-o", os.path.join(places[-1], os.path.basename(f) + ".png"), f]

        def fresh_places():
            # Outside the timed runs: the pictures of the round before are
            # removed, unless replacing them is what is measured.
            for place in places:
                if not replace:
                    shutil.rmtree(place, ignore_errors=True)
                os.makedirs(place, exist_ok=True)

        rounds = {p: [] for p in programs}
        peer_rounds = []
        fresh_places()
        for f in files:  # all into the page cache first
            for i in range(len(programs)):
                one_run(ours(i, f), null)
            if peer:
                one_run(theirs(f), null)
        for _ in range(runs):
            fresh_places()
            took = {p: 0.0 for p in programs}
            peer_took = 0.0
            for f in files:
                for i, p in enumerate(programs):
                    took[p] += one_run(ours(i, f), null)[0]
                if peer:
                    peer_took += one_run(theirs(f), null)[0]
            for p in programs:
                rounds[p].append(took[p])
            peer_rounds.append(peer_took)
    rate = {p: len(files) * 1000 / statistics.median(rounds[p]) for p in programs}
    what = "each replacing its picture of the round before" if replace else "each into a directory emptied before the round"
    print(f"--png, one process a file, {len(files)} files, {runs} rounds, in turn, {what}:")
    if not peer:
        for p in programs:
            print(f"  {name_of(p, programs)}: {rate[p]:.0f} files/s")
        print("  no ansilove on this machine: the target is 4x its files/s on the same files")
        return
    peer_rate = len(files) * 1000 / statistics.median(peer_rounds)
    print(f"  ansilove: {peer_rate:.0f} files/s")
    for p in programs:
        print(f"  {name_of(p, programs)}: {rate[p]:.0f} files/s, ratio {rate[p] / peer_rate:.2f} "
              f"(target at least 4)")


def main():
    args = sys.argv[1:]
    png = "--png" in args
    if png:
        args.remove("--png")
    replace = "--replace" in args
    if replace:
        args.remove("--replace")
    runs = None
    if "--runs" in args:
        at = args.index("--runs")
        runs = int(args[at + 1])
        del args[at:at + 2]
    files = []
    if "--" in args:
        at = args.index("--")
        files = [os.path.abspath(f) for f in args[at + 1:]]
        del args[at:]
    if not 1 <= len(args) <= 2:
        sys.exit(__doc__)
    programs = [os.path.abspath(p) for p in args]
    if png:
        if not files:
            files = sorted(os.path.join(SAMPLES, f) for f in os.listdir(SAMPLES) if f.endswith(".ans"))
        png_start(programs, runs or 30, files, replace)
    else:
        process_start(programs, runs or 200)
        start_up(programs, max(10, (runs or 200) // 5))


main()
