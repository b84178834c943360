# What the end-to-end parts share: the checks of what a run needs, the
# private tmux server, the copies of the samples, the panes that run the
# program, polling, the pass, fail and measure lines. Sourced by run_e2e.sh
# with $program and $part set, before the part.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(readlink -f "${program:?lib.sh needs \$program}")
part=${part:-e2e}
[ -x "$program" ] || { echo "e2e: $program is not a program" >&2; exit 2; }
command -v tmux >/dev/null || { echo "e2e: tmux is needed (see debian-packages.txt)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "e2e: python3 is needed" >&2; exit 2; }

# Every run has its own directory and its own tmux server (named by the
# shell's process id), so that parts running at once share nothing.
work=$(mktemp -d "${TMPDIR:-/tmp}/ansiscope-e2e-$part.XXXXXX")
socket="e2e-$part-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
# E2E_KEEP=1 keeps the panes' files (looks, captures) for a closer look.
cleanup() {
  tmux_ kill-server 2>/dev/null
  if [ -n "${E2E_KEEP:-}" ]; then echo "e2e: files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# Ended from outside (a test's timeout), the run still cleans up.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
unset TMUX
export TERM="${TERM:-xterm-256color}"
[ "$TERM" = dumb ] && export TERM=xterm-256color
# The pane's programs see tmux's own TERM; this tells them that the colours
# may be given exactly, which the colour checks read back.
export COLORTERM=truecolor
if locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then export LC_ALL=C.UTF-8; fi

# The panes run in copies, so that snapshots land there and not in the
# repository: the samples without their capture files.
samples="$here/../../samples"
art="$work/art"
mkdir -p "$art"
cp "$samples"/*.ans "$art"/

# A sanitizer build's reports go to files of the run instead of into the
# panes, and fail the part (see finish).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer"

failures=0
passes=0
measures=0
pass() {
  echo "ok   $1"
  passes=$((passes + 1))
}
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
# A figure, never a check: a slow machine prints a larger one.
measure() {
  echo "measure $1"
  measures=$((measures + 1))
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }
# maps_name PID WORD: a shared library whose file name holds WORD (libSDL2,
# libopenmpt, libvterm) is mapped into the running process; the names of
# those that are go to $work/maps-named.
maps_name() {
  grep -oE '[^/ ]*'"$2"'[^/ ]*\.so[^/ ]*$' "/proc/$1/maps" 2>/dev/null | sort -u > "$work/maps-named"
  [ -s "$work/maps-named" ]
}

# The end of a part: its checks decide the exit code, and a part that
# checked and measured nothing has failed.
finish() {
  local report pid_file
  # The programs still running end now, so that what a sanitizer reports
  # at exit (leaks) is written before the reports are read.
  tmux_ kill-server 2>/dev/null
  for pid_file in "$work"/*/pid; do
    [ -s "$pid_file" ] && wait_for 10 process_gone "$(cat "$pid_file")"
  done
  for report in "$work"/sanitizer.*; do
    [ -f "$report" ] || continue
    fail "the program's sanitizer reported ($(basename "$report")):"
    sed 's/^/     | /' "$report" | head -n 60
  done
  if [ $failures -gt 0 ]; then
    echo "e2e $part: $failures check(s) failed"
    exit 1
  fi
  if [ $passes -eq 0 ] && [ $measures -eq 0 ]; then
    echo "e2e $part: nothing was checked"
    exit 1
  fi
  echo "e2e $part: all checks passed"
  exit 0
}

# The pane runs the program and then stays open on a quiet shell command,
# so that its screen and cursor can be looked at after the program ended.
cat > "$work/pane.sh" <<'PANE'
#!/bin/sh
state=$1 program=$2
sh -c 'echo $$ > "$0/pid"; exec "$1"' "$state" "$program"
echo $? > "$state/rc.tmp" && mv "$state/rc.tmp" "$state/rc"
exec sleep 600
PANE
chmod +x "$work/pane.sh"

# wait_for SECONDS COMMAND...: polls until the command succeeds. Waits are
# for the program, never checks of its speed: E2E_PATIENCE (a whole factor,
# 1 unless set) stretches them all for a slow build such as a sanitizer's.
patience=${E2E_PATIENCE:-1}
case $patience in '' | *[!0-9]* | 0) patience=1 ;; esac
wait_for() {
  local deadline=$((SECONDS + $1 * patience))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

pane_row() { tmux_ capture-pane -p -t "$1" | sed -n "${2}p"; }
row_has() { pane_row "$1" "$2" | grep -qF -- "$3"; }
pane_has() { tmux_ capture-pane -p -t "$1" | grep -qF -- "$2"; }
pane_lacks() { ! pane_has "$@"; }
ended() { [ -f "$work/$1/rc" ]; }
pane_flags() { tmux_ display-message -p -t "$1" '#{alternate_on} #{cursor_flag}'; }
show_pane() { tmux_ capture-pane -p -t "$1" | sed 's/^/     | /'; }

# look NAME FILE: the pane's cells with their colours, trailing blanks kept.
look() { tmux_ capture-pane -e -p -N -t "$1" > "$2"; }
cells() { python3 "$here/pane_cells.py" "$@"; }
# looks_like NAME ROW FIRST LAST FG BG [SKIP]...: those cells show in FG on
# BG, where SKIP names glyphs whose colour does not count ("-": none).
looks_like() {
  local name=$1
  shift
  look "$name" "$work/$name/look" && cells expect "$work/$name/look" "$@" >/dev/null
}
# why_not NAME ROW FIRST LAST FG BG [SKIP]...: what the cells show instead.
why_not() {
  local name=$1
  shift
  look "$name" "$work/$name/look" && cells expect "$work/$name/look" "$@" | sed 's/^/     | /'
}

start() {  # start NAME COLUMNS ROWS [DIRECTORY]
  mkdir -p "$work/$1"
  tmux_ new-session -d -s "$1" -x "$2" -y "$3" -c "${4:-$art}" "$work/pane.sh '$work/$1' '$program'"
}

# start_in_shell NAME COLUMNS ROWS: the pane runs an interactive bash with
# job control, started clean (no start-up files, no line editing, so that
# its prompt keeps the terminal in its usual mode), whose prompt is "job> ";
# at that prompt the program is started as a job of its own, its process id
# in the same file as start's. For what only such a shell gives (Ctrl-Z,
# fg); the exit code is then the shell's to tell ("echo $?"), not a file's.
start_in_shell() {
  mkdir -p "$work/$1"
  tmux_ new-session -d -s "$1" -x "$2" -y "$3" -c "$art" "env PS1='job> ' bash --norc --noprofile --noediting -i"
  wait_for 10 pane_has "$1" 'job>' || return 1
  tmux_ send-keys -t "$1" "sh -c 'echo \$\$ > \"\$0/pid\"; exec \"\$1\"' '$work/$1' '$program'" Enter
}

# leave_program NAME: Esc on the menu opens the exit dialog, whose "Y"
# ends the program.
leave_program() {
  tmux_ send-keys -t "$1" Escape
  wait_for 5 pane_has "$1" "EXIT to DOS" && tmux_ send-keys -t "$1" y
}

# The terminal is back as it was: normal screen, cursor shown.
check_restored() {  # check_restored NAME EXPECTED-CODE HOW
  if wait_for 10 ended "$1"; then
    local code
    code=$(cat "$work/$1/rc")
    if [ "$code" = "$2" ]; then pass "$3 ends with exit code $2"; else fail "$3 ends with exit code $code, not $2"; fi
  else
    fail "$3 does not end the program"
    return
  fi
  local flags
  flags=$(pane_flags "$1")
  if [ "$flags" = "0 1" ]; then
    pass "$3 leaves the normal screen with the cursor shown"
  else
    fail "$3 leaves alternate_on cursor_flag = $flags"
  fi
}

picker_row_of() {  # picker_row_of NAME FILE-NAME: the list row it stands on
  look "$1" "$work/$1/look" && cells find "$work/$1/look" "$2" | awk '$2 == 3 { print $1 }'
}
highlighted_in_list() {  # highlighted_in_list NAME FILE-NAME
  look "$1" "$work/$1/look" && [ "$(cells find "$work/$1/look" "$2" | awk '{ print $2, $3, $4 }')" = "3 11 0" ]
}
# The picture is still (blinking changes colours only) and has its last line.
still_with() {  # still_with NAME TEXT
  local before
  before=$(tmux_ capture-pane -p -t "$1")
  sleep 0.3
  [ "$before" = "$(tmux_ capture-pane -p -t "$1")" ] && grep -qF -- "$2" <<<"$before"
}
# CPU time (user + system, in clock ticks) of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
now_ms() { date +%s%3N; }
