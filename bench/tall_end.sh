#!/usr/bin/env bash
# A file of 10 000 lines at delay 0 in a tmux pane of 80 x 25, started as
# `ansiscope FILE`: the time from the start to the file's last line showing
# and the peak memory (maximum resident set, /usr/bin/time -v) of the whole
# run, which ends with Esc at the held end. Each PROGRAM is measured in the
# same run on the same file, pinned to core CORE (0 unless given), so a
# build without the kept rows stands beside one with them. Median of RUNS.
#
# usage: bench/tall_end.sh PROGRAM [OTHER-PROGRAM] [RUNS] [CORE]
set -u
programs=("$(readlink -f "${1:?usage: bench/tall_end.sh PROGRAM [OTHER-PROGRAM] [RUNS] [CORE]}")")
[ -n "${2:-}" ] && programs+=("$(readlink -f "$2")")
runs=${3:-5}
core=${4:-0}
bench=tall_end
# shellcheck source=bench/tmux_panes.sh
. "$(dirname "${BASH_SOURCE[0]}")/tmux_panes.sh"
[ -x /usr/bin/time ] || { echo "tall_end: /usr/bin/time is needed (package time)" >&2; exit 2; }
marker="TALL-FILE-END"

# The scrolling sample's colourful lines, 10 000 of them, then the marker.
scroller_art "$work/tall.ans" "$marker" lines 9999

for p in "${!programs[@]}"; do
  : > "$work/ms.$p"
  : > "$work/kb.$p"
  for run in $(seq 1 "$runs"); do
    name="p$p-$run"
    began=$(now_ms)
    tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$work" \
      "taskset -c $core /usr/bin/time -v -o '$work/time.$name' '${programs[$p]}' tall.ans; sleep 100"
    wait_text "$name" "$marker" 60 || { echo "tall_end: ${programs[$p]} never showed the end" >&2; exit 1; }
    echo $(($(now_ms) - began)) >> "$work/ms.$p"
    # The end, the list it returns to, and the exit dialog.
    tmux_ send-keys -t "$name" Escape
    wait_text "$name" "Select a File" 10 || { echo "tall_end: no list after the end" >&2; exit 1; }
    tmux_ send-keys -t "$name" Escape
    wait_text "$name" "Change Directory" 10 && tmux_ send-keys -t "$name" Escape
    wait_text "$name" "EXIT to DOS" 10 && tmux_ send-keys -t "$name" y
    for _ in $(seq 200); do [ -s "$work/time.$name" ] && break; sleep 0.05; done
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.$name" >> "$work/kb.$p"
    tmux_ kill-session -t "$name"
  done
  printf '%s: 10 000 lines to the end, median of %d: %d ms, peak memory %d kB\n' "${programs[$p]}" "$runs" \
    "$(median < "$work/ms.$p")" "$(median < "$work/kb.$p")"
  echo "  runs (ms): $(tr '\n' ' ' < "$work/ms.$p")| peak (kB): $(tr '\n' ' ' < "$work/kb.$p")"
done
