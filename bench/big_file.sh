#!/usr/bin/env bash
# A 4 MB file at delay 0 in a tmux pane of 80 x 25: the time from Enter in
# the file list to the file's last line showing, beside the time `cat` takes
# to put the same art into a pane of the same size (from the command to the
# same line showing). Median of 5 runs each; the target is at most 0.1 of
# cat's time. With `tiny` the file is a few lines of the same art instead,
# where the time is the frame's way to the screen rather than the reading:
# the target is at most 1.5 times cat's.
#
# usage: bench/big_file.sh PROGRAM [RUNS] [tiny]
set -u
program=$(readlink -f "${1:?usage: bench/big_file.sh PROGRAM [RUNS] [tiny]}")
runs=${2:-5}
tiny=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ansiscope-big.XXXXXX")
socket="big-bench-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
unset TMUX
export TERM=xterm-256color COLORTERM=truecolor
marker="BIG-FILE-END"
# A session that stays for the whole bench: the server would end with the
# last pane killed and could race the next pane's start.
tmux_ new-session -d -s hold "sleep 100000"

# The scrolling sample's colourful lines over and over, then the marker.
python3 - "$here/../samples/scroller.ans" "$work/big.ans" "$marker" "${tiny:+400}" <<'PY'
import sys
body = open(sys.argv[1], "rb").read().split(b"\x1a")[0]
lines = [l for l in body.split(b"\r\n") if l and b"\x1b[2J" not in l]
size = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[4] else 4_000_000
out = bytearray()
while len(out) < size:
    for l in lines:
        out += l + b"\r\n"
        if len(out) >= size:
            break
out += b"\x1b[0;1;32m" + sys.argv[3].encode() + b"\r\n\x1a"
open(sys.argv[2], "wb").write(out)
PY

now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_text() {  # wait_text NAME TEXT SECONDS
  local deadline=$((SECONDS + $3)) pane
  for (( ; ; )); do
    # A pane or server that has gone ends the wait at once.
    pane=$(tmux_ capture-pane -p -t "$1" 2>&1) || { echo "big_file: $pane" >&2; return 1; }
    [[ $pane == *"$2"* ]] && return 0
    [ $SECONDS -ge $deadline ] && return 1
    sleep "$poll"
  done
}
# The panes are looked at every millisecond: the program's figure is about
# a dozen of them, to which a coarser look would add most of its interval
# (5 ms added 4-5 ms to it, and nothing that shows beside cat's 130 ms). A
# tiny file's figure is a few milliseconds: its panes are looked at as
# often as capture-pane allows.
poll=0.001
[ -n "$tiny" ] && poll=0
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

: > "$work/program.ms"
: > "$work/cat.ms"
for run in $(seq 1 "$runs"); do
  tmux_ new-session -d -s "p$run" -x 80 -y 25 -c "$work" "exec '$program'"
  wait_text "p$run" "Change Directory" 10 || { echo "big_file: no menu" >&2; exit 1; }
  tmux_ send-keys -t "p$run" F3
  wait_text "p$run" "big.ans" 5 || { echo "big_file: big.ans not listed" >&2; exit 1; }
  began=$(now_ms)
  tmux_ send-keys -t "p$run" Enter
  wait_text "p$run" "$marker" 120 || { echo "big_file: the program never showed the end" >&2; exit 1; }
  echo $(($(now_ms) - began)) >> "$work/program.ms"
  tmux_ kill-session -t "p$run"

  tmux_ new-session -d -s "c$run" -x 80 -y 25 -c "$work" "sh"
  sleep 0.3
  began=$(now_ms)
  tmux_ send-keys -t "c$run" "cat big.ans" Enter
  wait_text "c$run" "$marker" 120 || { echo "big_file: cat never showed the end" >&2; exit 1; }
  echo $(($(now_ms) - began)) >> "$work/cat.ms"
  tmux_ kill-session -t "c$run"
done
program_ms=$(median < "$work/program.ms")
cat_ms=$(median < "$work/cat.ms")
target="at most 0.1"
[ -n "$tiny" ] && target="at most 1.5"
awk -v p="$program_ms" -v c="$cat_ms" -v b="$(stat -c %s "$work/big.ans")" -v n="$runs" -v t="$target" 'BEGIN {
  printf "a %d-byte file at delay 0, median of %d: ansiscope %d ms, cat %d ms into the same pane: %.3f of cat (target %s)\n", b, n, p, c, p / c, t
}'
echo "runs (ms): ansiscope $(tr '\n' ' ' < "$work/program.ms")| cat $(tr '\n' ' ' < "$work/cat.ms")"
