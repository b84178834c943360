"""What the benchmarks that drive a program on a terminal of its own share:
starting it on an 80 x 25 pseudo-terminal, reading what it draws until
a test of it holds or time runs out, and ending it."""
import fcntl
import os
import pty
import select
import struct
import termios
import time


def start_on_terminal(argv, directory, **environment):
    """Starts argv in directory on a new 80 x 25 pseudo-terminal, with the
    colour terminal's TERM and COLORTERM and the given variables; returns
    the process and the terminal's descriptor."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", **environment)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, done, limit_s):
    """Reads the terminal until done(everything read) holds (never, when
    done is None) or limit_s seconds have passed; returns whether it held,
    and what was read."""
    seen = b""
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return False, seen
        if not chunk:
            return False, seen
        seen += chunk
        if done is not None and done(seen):
            return True, seen
    return False, seen


def end_process(pid, fd):
    """Ends the process started by start_on_terminal (SIGTERM, a moment to
    go, then SIGKILL), reaps it and closes its terminal."""
    for signal in (15, 9):
        try:
            os.kill(pid, signal)
        except ProcessLookupError:
            pass
        read_until(fd, None, 0.05)
    os.waitpid(pid, 0)
    os.close(fd)
