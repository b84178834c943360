#!/usr/bin/env python3
"""The file list of a large directory as a user meets it, on a terminal of
its own: the time from F3 on the main menu to the first page of the list
drawn (the directory read, the names sorted and shortened, the page
written), beside `ls | less` in the same directory on the same terminal,
from its start to its first page drawn. The same is measured on a
directory of one name: what F3 costs without the names, so that the names'
own share shows beside the peer's figure. Most of that is the menu's: with
mouse support off it looks at the keys once a frame of its arrows (seven
colour steps of 10 ms), so a key waits 35 ms on average; the one name is
measured with mouse support on as well (so are the many), where nothing
animates and the key is read as it comes: the names' share is the
difference of those two. F3 is sent at a moment spread over the frame, as a
user's key falls. The runs take turns, so that all meet the machine in the
same state.

usage: bench/file_list.py PROGRAM [RUNS] [NAMES]   (15 runs, 20 000 names)

The names are made once in a scratch directory: words, numbers, case,
UTF-8 and a few bytes that are no UTF-8, all ending in .ans. Prints the
medians side by side and the target (within 1.5x of `ls | less`)."""
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

from pty_terminal import end_process, read_until, start_on_terminal

MENU_TEXT = b"Change Directory"
LIST_TEXT = b"Select a File"
# Sorts first both here and for ls, so that its drawing marks the first page.
FIRST_NAME = "0000-first.ans"


def make_names(directory, count):
    words = ["art", "Logo", "ACiD", "ice", "blocktronics", "fire", "mimic", "Dark", "pack", "caf\u00e9",
             "\u00c9t\u00e9", "na\u00efve", "stra\u00dfe", "x84", "DEMO", "remorse", "sixteen", "zone"]
    rng = random.Random(22)
    made = {FIRST_NAME.encode()}
    while len(made) < count:
        name = "_".join(rng.choice(words) for _ in range(rng.randint(1, 3)))
        if rng.random() < 0.5:
            name += "-%d" % rng.randint(0, 9999)
        raw = name.encode()
        if rng.random() < 0.01:
            raw += b"\xe9"  # a Latin-1 byte: no UTF-8
        made.add(raw + (b".ANS" if rng.random() < 0.2 else b".ans"))
    for raw in made:
        with open(os.path.join(os.fsencode(directory), raw), "wb") as f:
            f.write(b"\x1b[0mx\r\n")


# The menu's arrows take a frame of seven 10 ms steps between two looks at
# the keys.
FRAME_S = 0.07


def switch_mouse_on(fd):
    """From the main menu: Mouse On/Off, On, and back at the menu."""
    os.write(fd, b"m")
    if not read_until(fd, lambda seen: b"STATUS" in seen, 10)[0]:
        return False
    os.write(fd, b"1")
    if not read_until(fd, lambda seen: b"Installed" in seen, 10)[0]:
        return False
    return read_until(fd, lambda seen: MENU_TEXT in seen, 10)[0]


def our_run(program, directory, phase, mouse=False):
    pid, fd = start_on_terminal([program], directory)
    found, _ = read_until(fd, lambda seen: MENU_TEXT in seen, 10)
    if found and mouse:
        found = switch_mouse_on(fd)
    if not found:
        end_process(pid, fd)
        return None
    read_until(fd, None, 0.1 + phase * FRAME_S)  # the menu's first steps, then a part of a frame
    began = time.monotonic()
    os.write(fd, b"\x1bOR")  # F3
    # The highlighted entry's whole name is written with the page.
    found, _ = read_until(fd, lambda seen: LIST_TEXT in seen and FIRST_NAME.encode() in seen, 10)
    drawn = time.monotonic()
    end_process(pid, fd)
    return (drawn - began) * 1000 if found else None


def peer_run(directory, count):
    began = time.monotonic()
    pid, fd = start_on_terminal(["sh", "-c", "ls | less"], directory, LESS="", LESSHISTFILE="-")
    first = FIRST_NAME.encode()
    lines = min(count, 24) - 1  # below the first name on a page of 24

    def page_drawn(seen):
        at = seen.find(first)
        return at >= 0 and seen.count(b"\n", at) >= lines

    found, _ = read_until(fd, page_drawn, 10)
    drawn = time.monotonic()
    end_process(pid, fd)
    return (drawn - began) * 1000 if found else None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
    if not shutil.which("less"):
        sys.exit("less is not installed: there is no peer to measure beside")
    scratch = tempfile.mkdtemp(prefix="ansiscope-file-list-")
    many, one = os.path.join(scratch, "many"), os.path.join(scratch, "one")
    try:
        os.mkdir(many)
        os.mkdir(one)
        make_names(many, count)
        make_names(one, 1)
        ours, ours_mouse, alone, alone_mouse, peers = [], [], [], [], []
        phases = random.Random(7)
        for _ in range(runs):
            phase = phases.random()
            runs_of = ((lambda: our_run(program, many, phase), ours),
                       (lambda: our_run(program, many, phase, mouse=True), ours_mouse),
                       (lambda: our_run(program, one, phase), alone),
                       (lambda: our_run(program, one, phase, mouse=True), alone_mouse),
                       (lambda: peer_run(many, count), peers))
            for measure, into in runs_of:
                figure = measure()
                if figure is None:
                    print("a run did not draw its first page within 10 s")
                else:
                    into.append(figure)
        if not ours or not ours_mouse or not alone or not alone_mouse or not peers:
            sys.exit(1)
        mine, fixed, theirs = statistics.median(ours), statistics.median(alone), statistics.median(peers)
        mine_mouse, fixed_mouse = statistics.median(ours_mouse), statistics.median(alone_mouse)
        print(f"{count} names, F3 to the first page of the list, {len(ours)} runs: median {mine:.1f} ms, "
              f"fastest {min(ours):.1f}, slowest {max(ours):.1f}; with mouse support on: median {mine_mouse:.1f} ms")
        print(f"one name, the same: median {fixed:.1f} ms (the menu reads F3 at the end of a frame of its arrows, "
              f"{1000 * FRAME_S:.0f} ms); with mouse support on (no arrows, the key read as it comes): "
              f"median {fixed_mouse:.1f} ms")
        print(f"`ls | less` on the {count} names to its first page, {len(peers)} runs: median {theirs:.1f} ms, "
              f"fastest {min(peers):.1f}, slowest {max(peers):.1f}")
        # With mouse support on the key is read as it comes, so the
        # difference holds the names' work alone; with it off, each median
        # also carries the wait for the end of a frame, up to 70 ms.
        share = mine_mouse - fixed_mouse
        print(f"the {count} names' own share (mouse support on), {share:.1f} ms: {share / theirs:.2f} of "
              f"`ls | less` (target at most 1.5); with mouse support off {mine - fixed:.1f} ms: "
              f"{(mine - fixed) / theirs:.2f}; F3 to the page whole: {mine / theirs:.2f}, with mouse support on "
              f"{mine_mouse / theirs:.2f}")
    finally:
        shutil.rmtree(scratch)

main()
