#!/bin/bash
# Drives the real program in tmux panes, as a user meets it: start-up and the
# ways out, the main menu, the mouse, an ANSI display with a snapshot and the
# capture viewer, the file picker, names and files carrying terminal
# controls, two copies snapshotting in one directory, files swapped for a
# pipe or the terminal after the scan; then prints a few measurements ("measure" lines, not checks).
#   run_e2e.sh path/to/ansiscope
set -u

program=$(readlink -f "${1:?usage: run_e2e.sh path/to/ansiscope}")
[ -x "$program" ] || { echo "e2e: $program is not a program" >&2; exit 2; }
command -v tmux >/dev/null || { echo "e2e: tmux is needed (see debian-packages.txt)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "e2e: python3 is needed" >&2; exit 2; }

. "$(dirname "$0")/lib.sh"

# The panes run in copies, so that snapshots land there and not in the
# repository: the samples without their capture file, a directory of many
# small files for the picker, and one large file.
samples="$here/../../samples"
art="$work/art"
mkdir -p "$art" "$work/many" "$work/big" "$work/clicks"
cp "$samples"/*.ans "$art"/
cp "$samples"/welcome.ans "$samples"/skyline.ans "$work/clicks"/
for i in $(seq -w 1 45); do printf '\033[0mfile %s\r\n' "$i" > "$work/many/f$i.ans"; done

# A part that does not even parse must not pass by running nothing.
part() {
  if bash -n "$here/$1"; then . "$here/$1"; else fail "$1 does not parse"; fi
}

part measure.sh
measure_idle_start

part terminal.sh
part menu.sh
part mouse.sh
part clicks.sh
part display.sh
part picker.sh
part names.sh
part hostile.sh
part tunes.sh
part signals.sh
part forty.sh
part snapshots.sh
part swapped_files.sh

measure_idle_finish
measure_big_file

if [ $failures -gt 0 ]; then
  echo "e2e: $failures check(s) failed"
  exit 1
fi
echo "e2e: all checks passed"
