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
bench=big_file
# shellcheck source=bench/tmux_panes.sh
. "$(dirname "${BASH_SOURCE[0]}")/tmux_panes.sh"
marker="BIG-FILE-END"

# The scrolling sample's colourful lines over and over, then the marker.
size=4000000
[ -n "$tiny" ] && size=400
scroller_art "$work/big.ans" "$marker" bytes "$size"
# A tiny file's figure is a few milliseconds: its panes are looked at as
# often as capture-pane allows.
[ -n "$tiny" ] && poll=0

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
