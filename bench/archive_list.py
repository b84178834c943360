#!/usr/bin/env python3
"""Entering a zip as a user meets it, on a terminal of its own: the time
from F3 on the main menu to the first page of the list drawn, for the
program started in a zip of 500 members (made by zip(1)) beside the same
program started in a directory of the same 500 files. The runs take turns,
so that both meet the machine in the same state (the start in the zip has
loaded libarchive before the menu is up). Prints the medians side by side and the
target (the zip within 2x of the directory).

usage: bench/archive_list.py PROGRAM [RUNS] [MEMBERS]   (15 runs, 500 members)"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from pty_terminal import end_process, read_until, start_on_terminal

MENU_TEXT = b"Change Directory"
LIST_TEXT = b"Select a File"
FIRST_NAME = b"ART0000.ANS"
LIMIT = 2.0


def f3_to_page(program, directory, argument):
    pid, fd = start_on_terminal([program, argument], directory)
    found, _ = read_until(fd, lambda seen: MENU_TEXT in seen, 10)
    if not found:
        end_process(pid, fd)
        return None
    read_until(fd, None, 0.1)  # the menu's first steps
    began = time.monotonic()
    os.write(fd, b"\x1bOR")  # F3
    found, _ = read_until(fd, lambda seen: LIST_TEXT in seen and FIRST_NAME in seen, 10)
    drawn = time.monotonic()
    end_process(pid, fd)
    return (drawn - began) * 1000 if found else None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 500
    if not shutil.which("zip"):
        sys.exit("zip is not installed: there is no pack to measure")
    scratch = tempfile.mkdtemp(prefix="ansiscope-archive-list-")
    files = os.path.join(scratch, "files")
    try:
        os.mkdir(files)
        for k in range(count):
            with open(os.path.join(files, "ART%04d.ANS" % k), "wb") as f:
                f.write(b"\x1b[0;1;3%dmpicture %d\r\n" % (k % 8, k))
        subprocess.run("zip -q -X ../pack.zip *.ANS", shell=True, cwd=files, check=True)
        directory, archive = [], []
        for _ in range(runs):
            for into, argument in ((directory, files), (archive, os.path.join(scratch, "pack.zip"))):
                figure = f3_to_page(program, scratch, argument)
                if figure is None:
                    print("a run did not draw its first page within 10 s")
                else:
                    into.append(figure)
        if not directory or not archive:
            sys.exit(1)
        ours, peer = statistics.median(archive), statistics.median(directory)
        print(f"F3 to the first page, {count} members of a zip, {len(archive)} runs: median {ours:.1f} ms, "
              f"fastest {min(archive):.1f}, slowest {max(archive):.1f}")
        print(f"F3 to the first page, the same {count} files in a directory, {len(directory)} runs: median "
              f"{peer:.1f} ms, fastest {min(directory):.1f}, slowest {max(directory):.1f}")
        print(f"the zip over the directory: {ours / peer:.2f} (target at most {LIMIT})")
    finally:
        shutil.rmtree(scratch)


main()
