# Start-up and the ways out: the menu comes up on the alternate screen,
# Ctrl-C and SIGTERM end the program with the terminal put back, a pane
# too small for the screen shows the notice until it grows and takes no
# keys meanwhile, and a terminal of no kind or a dumb one is refused with
# one line before anything is sent to it.

# The menu on an 80 x 25 pane, then Ctrl-C.
start term 80 25
if wait_for 10 row_has term 7 "Change Directory"; then
  pass "the menu shows Change Directory on row 7"
else
  fail "no menu on row 7; the pane shows:"
  show_pane term
fi
[ "$(pane_flags term | cut -d' ' -f1)" = 1 ] && pass "the program runs on the alternate screen" ||
  fail "the program is not on the alternate screen"
tmux_ send-keys -t term C-c
check_restored term 255 "Ctrl-C"

# A pane too small: the notice, then the menu once it grows, then SIGTERM.
start small 80 20
if wait_for 10 pane_has small "ansiscope needs a terminal of at least 80 x 25; this one is 80 x 20"; then
  pass "an 80 x 20 pane shows the size notice"
else
  fail "no size notice on an 80 x 20 pane; it shows:"
  show_pane small
fi
# Keys typed while the notice shows do nothing: Esc and "y" would have
# ended the program through an exit dialog that was never seen.
tmux_ send-keys -t small Escape
sleep 0.3
tmux_ send-keys -t small y
sleep 0.3
ended small && fail "keys typed into the too-small pane ended the program" ||
  pass "keys typed into the too-small pane do nothing"
tmux_ resize-window -t small -x 80 -y 25
if wait_for 10 row_has small 7 "Change Directory"; then
  pass "the menu comes back when the pane grows to 80 x 25"
else
  fail "the menu does not come back after the resize; the pane shows:"
  show_pane small
fi
pane_has small "needs a terminal" && fail "the notice stays after the resize"
if wait_for 5 test -s "$work/small/pid"; then
  kill -TERM "$(cat "$work/small/pid")"
  check_restored small 143 "SIGTERM"
else
  fail "the program's process id is not known"
fi

# TERM unset or dumb: one line on the pane, exit code 1, the pane as the
# shell had it (normal screen, cursor shown, its usual mode).
for term in unset dumb; do
  wrapper="$work/term-$term.sh"
  if [ $term = unset ]; then
    printf '#!/bin/sh\nunset TERM\nexec "%s"\n' "$program" > "$wrapper"
  else
    printf '#!/bin/sh\nTERM=dumb exec "%s"\n' "$program" > "$wrapper"
  fi
  chmod +x "$wrapper"
  mkdir -p "$work/term-$term"
  tmux_ new-session -d -s "term-$term" -x 80 -y 25 -c "$art" "$work/pane.sh '$work/term-$term' '$wrapper'"
  if wait_for 10 ended "term-$term"; then
    code=$(cat "$work/term-$term/rc")
    [ "$code" = 1 ] && pass "TERM $term: exit code 1" || fail "TERM $term: exit code $code, not 1"
  else
    fail "TERM $term: the program does not end"
  fi
  text=$(tmux_ capture-pane -p -t "term-$term" | grep -v '^ *$')
  why="TERM is $term"
  [ $term = unset ] && why="TERM is not set"
  if [ "$(wc -l <<<"$text")" = 1 ] && grep -q "^ansiscope: $why: " <<<"$text"; then
    pass "TERM $term: one line says why"
  else
    fail "TERM $term: the pane shows:"
    show_pane "term-$term"
  fi
  flags=$(pane_flags "term-$term")
  [ "$flags" = "0 1" ] && pass "TERM $term: the pane stays on its normal screen with the cursor shown" ||
    fail "TERM $term: alternate_on cursor_flag = $flags"
  settings=$(stty -a -F "$(tmux_ display-message -p -t "term-$term" '#{pane_tty}')" 2>/dev/null)
  grep -qE '(^|[ ;])icanon([ ;]|$)' <<<"$settings" && pass "TERM $term: the terminal's mode is untouched" ||
    fail "TERM $term: the terminal is left raw"
done
