# Start-up and the ways out: the menu comes up on the alternate screen,
# Ctrl-C and SIGTERM end the program with the terminal put back, and a pane
# too small for the screen shows the notice until it grows.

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
