#!/usr/bin/env bash
# A module playing, the whole program's share of a core, beside openmpt123
# playing the same module in real time (target: within 1.2x of it). The
# program plays samples/lantern.mod through SDL's disk driver (which
# writes the sound at the pace of real time) from its menu, as a user
# starts it: F6, Play, the Sound Blaster, the rate typed at the prompt, for
# ever. openmpt123 (Debian package openmpt123, where installed) writes the
# same module at 48000 Hz to a pipe that is read at the pace of real time.
# The disk driver writes into a pipe too, drained as it fills: neither
# side pays a file system for keeping its sound (on ext4 a growing file
# costs the writing thread more than the mixing), each pays for handing it
# over. RECORDING=file has it write a file instead. The two are run in
# turn, RUNS times each, for SECONDS each, every thread counted, and the
# medians are printed; the
# program's audio threads are printed on their own beside its total, and
# the rest, its main thread at the menu, after them (what that thread
# cannot spend less than for the arrows' colour steps, bench/idle_cpu.sh
# measures). Each thread of both is printed too, with how often it ran a
# second: the wake-ups that, more than the work, make up an audio thread's
# share where a processor is slow to come back from idle. Pin it
# with taskset to measure: `taskset -c 12,13 bench/mod_cpu.sh build/ansiscope`.
#
# usage: [RECORDING=pipe|file] bench/mod_cpu.sh PROGRAM [SECONDS] [RUNS] [RATE]
set -u
recording=${RECORDING:-pipe}
program=$(readlink -f "${1:?usage: bench/mod_cpu.sh PROGRAM [SECONDS] [RUNS] [RATE]}")
seconds=${2:-20}
runs=${3:-3}
rate=${4:-14000}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ansiscope-modcpu.XXXXXX")
socket="modcpu-bench-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
peer=
cleanup() {
  tmux_ kill-server 2>/dev/null
  [ -n "$peer" ] && kill "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
unset TMUX
export TERM=xterm-256color COLORTERM=truecolor
mkdir -p "$work/music"
cp "$here/../samples/lantern.mod" "$work/music/"

ns_of() {  # ns_of PID: time on a CPU of every thread, in ns (schedstat)
  local total=0 task run rest
  for task in /proc/"$1"/task/*; do
    read -r run rest < "$task/schedstat" 2>/dev/null || continue
    total=$((total + run))
  done
  echo "$total"
}
# The threads other than the main one: where the sound is mixed.
audio_ns_of() {
  local total=0 task run rest
  for task in /proc/"$1"/task/*; do
    [ "${task##*/}" = "$1" ] && continue
    read -r run rest < "$task/schedstat" 2>/dev/null || continue
    total=$((total + run))
  done
  echo "$total"
}
threads_of() {  # threads_of PID: a line a thread: id, name, ns on a CPU, times run
  local task run wait slices
  for task in /proc/"$1"/task/*; do
    read -r run wait slices < "$task/schedstat" 2>/dev/null || continue
    echo "${task##*/} $(tr ' ' '_' < "$task/comm") $run $slices"
  done
}
wait_text() {  # wait_text TEXT
  local i
  for i in $(seq 1 200); do
    tmux_ capture-pane -p -t mod | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "mod_cpu: '$1' never showed" >&2
  return 1
}

# program_run: prints "TOTAL_PERCENT AUDIO_PERCENT"
program_run() {
  tmux_ kill-server 2>/dev/null
  rm -f "$work/sound.raw"
  if [ "$recording" = pipe ]; then
    mkfifo "$work/sound.raw"
    cat "$work/sound.raw" > /dev/null &
  fi
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
    tmux_ new-session -d -s mod -x 80 -y 25 -c "$work/music" "echo \$\$ > '$work/pid'; exec '$program'"
  wait_text "Change Directory" || return 1
  tmux_ send-keys -t mod F6; wait_text "[P]lay" || return 1
  tmux_ send-keys -t mod p; wait_text "Pg." || return 1
  tmux_ send-keys -t mod Enter; wait_text "Select an output device :" || return 1
  tmux_ send-keys -t mod h; wait_text "Sampling Rate" || return 1
  tmux_ send-keys -t mod "$rate" Enter; wait_text "play forever" || return 1
  tmux_ send-keys -t mod Enter; wait_text "Change Directory" || return 1
  sleep 1
  local pid before audio began elapsed
  pid=$(cat "$work/pid")
  threads_of "$pid" > "$work/threads.before"
  before=$(ns_of "$pid"); audio=$(audio_ns_of "$pid"); began=$(date +%s%N)
  sleep "$seconds"
  elapsed=$(($(date +%s%N) - began))
  # Each thread's share and how often it ran (a wake-up each time, for
  # threads that sleep between their turns).
  threads_of "$pid" | join "$work/threads.before" - | awk -v ns="$elapsed" -v run="$run" '$3 != $6 || $4 != $7 {
    printf "run %d: thread %s %s: %.3f%% of a core, %.1f runs a second\n", run, $1, $2, 100 * ($6 - $3) / ns, 1e9 * ($7 - $4) / ns }' >> "$work/threads"
  awk -v u="$(($(ns_of "$pid") - before))" -v a="$(($(audio_ns_of "$pid") - audio))" -v ns="$elapsed" \
    'BEGIN { printf "%.4f %.4f\n", 100 * u / ns, 100 * a / ns }'
  tmux_ kill-server 2>/dev/null
  rm -f "$work/sound.raw"
}

# peer_run: prints openmpt123's PERCENT. The pipe is read 10 ms at a time
# at real time's pace (48000 frames a second of two 16-bit sides), so
# openmpt123 renders no faster than it would play.
peer_run() {
  openmpt123 --quiet --batch --stdout --no-float --samplerate 48000 --repeat -1 "$work/music/lantern.mod" 2>/dev/null |
    python3 -c '
import sys, time
out, step = sys.stdin.buffer, 1920
start = time.monotonic()
n = 0
while out.read(step * 4):
    n += 1
    delay = start + n * 0.01 - time.monotonic()
    if delay > 0: time.sleep(delay)
' &
  sleep 1
  peer=$(pgrep -n -x openmpt123)
  local before began elapsed
  threads_of "$peer" > "$work/threads.before"
  before=$(ns_of "$peer"); began=$(date +%s%N)
  sleep "$seconds"
  elapsed=$(($(date +%s%N) - began))
  threads_of "$peer" | join "$work/threads.before" - | awk -v ns="$elapsed" -v run="$run" '$3 != $6 || $4 != $7 {
    printf "run %d: openmpt123 thread %s %s: %.3f%% of a core, %.1f runs a second\n", run, $1, $2, 100 * ($6 - $3) / ns, 1e9 * ($7 - $4) / ns }' >> "$work/threads"
  awk -v u="$(($(ns_of "$peer") - before))" -v ns="$elapsed" 'BEGIN { printf "%.4f\n", 100 * u / ns }'
  kill "$peer" 2>/dev/null
  wait 2>/dev/null
  peer=
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

have_peer=0
command -v openmpt123 >/dev/null && have_peer=1
: > "$work/ours"; : > "$work/audio"; : > "$work/main"; : > "$work/peer"; : > "$work/threads"
for run in $(seq 1 "$runs"); do
  read -r total audio < <(program_run) || { echo "mod_cpu: the program's run failed" >&2; exit 1; }
  echo "$total" >> "$work/ours"; echo "$audio" >> "$work/audio"
  awk -v t="$total" -v a="$audio" 'BEGIN { printf "%.4f\n", t - a }' >> "$work/main"
  [ "$have_peer" = 1 ] && peer_run >> "$work/peer"
done
ours=$(median < "$work/ours"); audio=$(median < "$work/audio"); main=$(median < "$work/main")
cat "$work/threads"
echo "runs (program, whole; the disk driver writes a $recording): $(tr '\n' ' ' < "$work/ours")"
if [ "$have_peer" = 1 ]; then
  theirs=$(median < "$work/peer")
  echo "runs (openmpt123): $(tr '\n' ' ' < "$work/peer")"
  awk -v o="$ours" -v a="$audio" -v m="$main" -v t="$theirs" -v r="$rate" 'BEGIN {
    printf "a module playing at %d Hz, whole program: %.3f%% of a core (audio threads %.3f%%, main thread at the menu %.3f%%); openmpt123 in real time: %.3f%%; %.2fx (target within 1.2x)\n", r, o, a, m, t, o / t }'
else
  awk -v o="$ours" -v a="$audio" -v m="$main" -v r="$rate" 'BEGIN {
    printf "a module playing at %d Hz, whole program: %.3f%% of a core (audio threads %.3f%%, main thread at the menu %.3f%%); openmpt123 is not installed (target: within 1.2x of it playing the module in real time)\n", r, o, a, m }'
fi
