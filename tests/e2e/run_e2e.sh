#!/bin/bash
# Drives the real program in tmux panes, as a user meets it. Every part file
# of this directory (each *.sh but lib.sh and this one) is a run of its own,
# with its own files and its own tmux server, so parts may run at once:
#   run_e2e.sh path/to/ansiscope PART   one part (CTest runs each as e2e_PART)
#   run_e2e.sh path/to/ansiscope        every part, one after the other
# A part relies only on lib.sh: $program, $art (copies of the samples),
# $work (its own directory), start, wait_for, pass, fail, measure, ...
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

parts() {
  local file name
  for file in "$here"/*.sh; do
    name=$(basename "$file" .sh)
    case $name in lib | run_e2e) ;; *) echo "$name" ;; esac
  done
}

if [ $# -lt 2 ]; then
  [ $# -eq 1 ] || { echo "usage: run_e2e.sh path/to/ansiscope [PART]" >&2; exit 2; }
  failed=""
  for name in $(parts); do
    echo "== $name"
    bash "$here/run_e2e.sh" "$1" "$name" || failed="$failed $name"
  done
  if [ -n "$failed" ]; then
    echo "e2e: failed parts:$failed"
    exit 1
  fi
  echo "e2e: every part passed"
  exit 0
fi

part=$(basename "${2%.sh}")
[ -f "$here/$part.sh" ] || { echo "e2e: there is no part $part.sh in $here" >&2; exit 2; }
program=$1
. "$here/lib.sh"
# A part that does not even parse must not pass by running nothing.
if bash -n "$here/$part.sh"; then . "$here/$part.sh"; else fail "$part.sh does not parse"; fi
finish
