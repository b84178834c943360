# What the benchmarks that time art in tmux panes share; sourced, after
# `bench` is set to the script's name (it names the server and the errors).
# Sets `here` (this directory) and `work` (a scratch directory), and gives:
#   tmux_ ...                       tmux on the benchmark's own server
#   now_ms                          the clock in milliseconds
#   wait_text NAME TEXT SECONDS     until pane NAME shows TEXT (false when not)
#   median                          the median of the numbers on standard input
#   scroller_art OUT MARKER lines N | bytes N
#                                   the scrolling sample's colourful lines, N of
#                                   them or up to N bytes, then MARKER in its own
#                                   colour and a Ctrl-Z
# A session is held open for the whole benchmark: the server would end with
# the last pane killed and could race the next pane's start. The server and
# the scratch directory go at the end.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ansiscope-$bench.XXXXXX")
socket="$bench-bench-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
unset TMUX
export TERM=xterm-256color COLORTERM=truecolor
tmux_ new-session -d -s hold "sleep 100000"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The panes are looked at every millisecond unless `poll` says otherwise (0:
# as often as capture-pane allows): a figure of a dozen milliseconds would
# otherwise gain most of the interval (5 ms added 4-5 ms to one).
poll=0.001
wait_text() {
  local deadline=$((SECONDS + $3)) pane
  for (( ; ; )); do
    # A pane or server that has gone ends the wait at once.
    pane=$(tmux_ capture-pane -p -t "$1" 2>&1) || { echo "$bench: $pane" >&2; return 1; }
    [[ $pane == *"$2"* ]] && return 0
    [ $SECONDS -ge $deadline ] && return 1
    sleep "$poll"
  done
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

scroller_art() {
  python3 - "$here/../samples/scroller.ans" "$1" "$2" "$3" "$4" <<'PY'
import sys
body = open(sys.argv[1], "rb").read().split(b"\x1a")[0]
lines = [l for l in body.split(b"\r\n") if l and b"\x1b[2J" not in l]
by_lines, most = sys.argv[4] == "lines", int(sys.argv[5])
out = bytearray()
count = 0
while (count < most) if by_lines else (len(out) < most):
    out += lines[count % len(lines)] + b"\r\n"
    count += 1
out += b"\x1b[0;1;32m" + sys.argv[3].encode() + b"\r\n\x1a"
open(sys.argv[2], "wb").write(out)
PY
}
