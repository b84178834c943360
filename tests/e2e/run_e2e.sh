#!/bin/bash
# Drives the real program in tmux panes, as a user meets it: the menu comes
# up, Ctrl-C and SIGTERM end it with the terminal put back, and a pane too
# small for the screen shows the notice until it grows.
#   run_e2e.sh path/to/ansiscope
set -u

program=$(readlink -f "${1:?usage: run_e2e.sh path/to/ansiscope}")
[ -x "$program" ] || { echo "e2e: $program is not a program" >&2; exit 2; }
command -v tmux >/dev/null || { echo "e2e: tmux is needed (see debian-packages.txt)" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
socket="e2e-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
unset TMUX
export TERM="${TERM:-xterm-256color}"
[ "$TERM" = dumb ] && export TERM=xterm-256color
if locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then export LC_ALL=C.UTF-8; fi

art="$here/../../samples"
[ -d "$art" ] || art="$work"

failures=0
pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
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

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

pane_row() { tmux_ capture-pane -p -t "$1" | sed -n "${2}p"; }
row_has() { pane_row "$1" "$2" | grep -qF -- "$3"; }
pane_has() { tmux_ capture-pane -p -t "$1" | grep -qF -- "$2"; }
ended() { [ -f "$work/$1/rc" ]; }
pane_flags() { tmux_ display-message -p -t "$1" '#{alternate_on} #{cursor_flag}'; }

start() {  # start NAME COLUMNS ROWS
  mkdir -p "$work/$1"
  tmux_ new-session -d -s "$1" -x "$2" -y "$3" -c "$art" "$work/pane.sh '$work/$1' '$program'"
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

# 1. The menu on an 80 x 25 pane, then Ctrl-C.
start menu 80 25
if wait_for 10 row_has menu 7 "Change Directory"; then
  pass "the menu shows Change Directory on row 7"
else
  fail "no menu on row 7; the pane shows:"
  tmux_ capture-pane -p -t menu
fi
[ "$(pane_flags menu | cut -d' ' -f1)" = 1 ] && pass "the program runs on the alternate screen" ||
  fail "the program is not on the alternate screen"
tmux_ send-keys -t menu C-c
check_restored menu 255 "Ctrl-C"

# 2. A pane too small: the notice, then the menu once it grows, then SIGTERM.
start small 80 20
if wait_for 10 pane_has small "ansiscope needs a terminal of at least 80 x 25; this one is 80 x 20"; then
  pass "an 80 x 20 pane shows the size notice"
else
  fail "no size notice on an 80 x 20 pane; it shows:"
  tmux_ capture-pane -p -t small
fi
tmux_ resize-window -t small -x 80 -y 25
if wait_for 10 row_has small 7 "Change Directory"; then
  pass "the menu comes back when the pane grows to 80 x 25"
else
  fail "the menu does not come back after the resize; the pane shows:"
  tmux_ capture-pane -p -t small
fi
pane_has small "needs a terminal" && fail "the notice stays after the resize"
if wait_for 5 test -s "$work/small/pid"; then
  kill -TERM "$(cat "$work/small/pid")"
  check_restored small 143 "SIGTERM"
else
  fail "the program's process id is not known"
fi

if [ $failures -gt 0 ]; then
  echo "e2e: $failures check(s) failed"
  exit 1
fi
echo "e2e: all checks passed"
