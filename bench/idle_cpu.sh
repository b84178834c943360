#!/usr/bin/env bash
# Idle CPU of the program while it waits, read from /proc over a stretch of
# real time (30 s by default), every thread of the process counted (the
# main thread and the audio threads together): on the file list, on a
# paused display, on a finished picture held until a key, and on the main
# menu with its arrows pulsing. Each figure is printed beside its target;
# the menu's also beside the least a program can spend to send the terminal
# the same colour steps (bench/peers/colour_steps.cpp, built here with
# c++), measured in the same stretch.
#
# usage: bench/idle_cpu.sh PROGRAM [SECONDS]
set -u
program=$(readlink -f "${1:?usage: bench/idle_cpu.sh PROGRAM [SECONDS]}")
seconds=${2:-30}
work=$(mktemp -d "${TMPDIR:-/tmp}/ansiscope-idle.XXXXXX")
socket="idle-bench-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
unset TMUX
export TERM=xterm-256color COLORTERM=truecolor

mkdir -p "$work/list" "$work/paused" "$work/finished" "$work/menu"
for i in $(seq -w 1 45); do printf '\033[0mfile %s\r\n' "$i" > "$work/list/f$i.ans"; done
# A display long enough to be paused: 20 000 characters at 9 ms a pair.
python3 -c 'import sys; open(sys.argv[1], "wb").write(b"x" * 20000)' "$work/paused/long.ans"
printf '\033[1;33mA finished picture\r\n' > "$work/finished/done.ans"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
floor=
if "${CXX:-c++}" -std=c++17 -O2 -o "$work/colour_steps" "$here/peers/colour_steps.cpp" 2>/dev/null; then
  floor=1
  tmux_ new-session -d -s floor -x 80 -y 25 "echo \$\$ > '$work/floor.pid'; stty raw -echo; exec '$work/colour_steps'"
fi

start() {  # start NAME
  tmux_ new-session -d -s "$1" -x 80 -y 25 -c "$work/$1" "echo \$\$ > '$work/$1.pid'; exec '$program'"
}
wait_text() {  # wait_text NAME TEXT
  local i
  for i in $(seq 1 200); do
    tmux_ capture-pane -p -t "$1" | grep -q -- "$2" && return 0
    sleep 0.05
  done
  echo "idle_cpu: '$2' never showed in $1" >&2
  return 1
}
keys() { tmux_ send-keys -t "$@"; sleep 0.3; }

for name in list paused finished menu; do start "$name"; done
for name in list paused finished menu; do wait_text "$name" "Change Directory" || exit 1; done
keys list F3
wait_text list "f01" || exit 1
# The delay meter: nine steps up, 9 ms.
keys paused F7
for i in $(seq 1 9); do keys paused Up; done
keys paused Enter
wait_text paused "Change Directory" || exit 1
keys paused F3
wait_text paused "long.ans" || exit 1
keys paused Enter
sleep 0.5
keys paused p
keys finished F3
wait_text finished "done.ans" || exit 1
keys finished Enter
wait_text finished "A finished picture" || exit 1
sleep 1

ns_of() {  # ns_of PID: time on a CPU of every thread, in ns (schedstat)
  local total=0 task run rest
  for task in /proc/"$1"/task/*; do
    read -r run rest < "$task/schedstat"
    total=$((total + run))
  done
  echo "$total"
}
# Each thread's time on a CPU, "name:ns" a line.
thread_ns() {
  local task run rest
  for task in /proc/"$1"/task/*; do
    read -r run rest < "$task/schedstat"
    echo "$(cat "$task/comm")@${task##*/}:$run"
  done
}

declare -A before
for name in list paused finished menu; do
  before[$name]=$(ns_of "$(cat "$work/$name.pid")")
  thread_ns "$(cat "$work/$name.pid")" > "$work/$name.threads"
done
[ -n "$floor" ] && before[floor]=$(ns_of "$(cat "$work/floor.pid")")
began=$(date +%s%N)
sleep "$seconds"
elapsed_ns=$(($(date +%s%N) - began))
for name in list paused finished menu; do
  pid=$(cat "$work/$name.pid")
  used=$(($(ns_of "$pid") - before[$name]))
  case $name in
    list) what="file list"; target=0.3 ;;
    paused) what="paused display"; target=0.3 ;;
    finished) what="finished picture"; target=0.3 ;;
    menu) what="animated main menu"; target=0.6 ;;
  esac
  threads=$(thread_ns "$pid" | awk -F: -v ns="$elapsed_ns" 'NR == FNR { was[$1] = $2; next } {
    printf "%s%s %.3f%%", sep, $1, 100 * ($2 - was[$1]) / ns; sep = ", " }' "$work/$name.threads" -)
  awk -v u="$used" -v ns="$elapsed_ns" -v what="$what" -v target="$target" -v threads="$threads" 'BEGIN {
    s = ns / 1e9
    printf "idle CPU, %s: %.3f%% of a core (target under %s%%; %.1f ms on a CPU in %.1f s; threads: %s)\n", what, 100 * u / ns, target, u / 1e6, s, threads
  }'
done
if [ -n "$floor" ]; then
  awk -v u="$(($(ns_of "$(cat "$work/floor.pid")") - before[floor]))" -v ns="$elapsed_ns" 'BEGIN {
    printf "the same colour steps from the least program (a write every 10 ms, a sleep between): %.3f%% of a core\n", 100 * u / ns
  }'
else
  echo "the least program for the menu's colour steps could not be built (no ${CXX:-c++})"
fi
