# Mouse support as a terminal gives it: switched on in the mouse dialog, the
# pane's mouse reporting follows it, and a click (an SGR report written to
# the pane, as the terminal writes it) chooses a menu item only while it is on.

mouse_modes() { tmux_ display-message -p -t "$1" '#{mouse_any_flag} #{mouse_sgr_flag}'; }
modes_are() { [ "$(mouse_modes "$1")" = "$2" ]; }
click() {  # click NAME COLUMN ROW: left button down and up
  tmux_ send-keys -t "$1" -l $'\e'"[<0;$2;$3M"
  tmux_ send-keys -t "$1" -l $'\e'"[<0;$2;$3m"
}
menu_back_on() {  # menu_back_on NAME ITEM: the menu shows, highlight on ITEM
  row_has "$1" 7 "Change Directory" && looks_like "$1" $(($2 + 6)) 28 55 11 1 «»
}

# The mouse pane's own directory: two of the pictures, a short list.
mkdir -p "$work/clicks"
cp "$art"/welcome.ans "$art"/skyline.ans "$work/clicks"/

start mouse 80 25 "$work/clicks"
wait_for 10 row_has mouse 7 "Change Directory" || { fail "no menu in the mouse pane:"; show_pane mouse; }
[ "$(mouse_modes mouse)" = "0 0" ] && pass "mouse reporting is off at start" ||
  fail "mouse reporting at start: any, sgr = $(mouse_modes mouse)"

tmux_ send-keys -t mouse m
wait_for 5 pane_has mouse "MOUSE SUPPORT" || fail '"m" does not open the mouse dialog'
tmux_ send-keys -t mouse 1
if wait_for 5 row_has mouse 13 "Microsoft of Compatable Installed"; then
  pass '"1" reports Microsoft of Compatable Installed'
else
  fail '"1" does not report the driver; the pane shows:'
  show_pane mouse
fi
if wait_for 5 menu_back_on mouse 12; then pass "the dialog returns to the menu"; else fail "no menu after \"1\":"; show_pane mouse; fi
if wait_for 5 modes_are mouse "1 1"; then
  pass "with support on the pane reports the mouse in SGR form"
else
  fail "with support on, tmux has mouse any, sgr = $(mouse_modes mouse)"
fi
# The pointer is an inverted cell, put at the top left: white on blue there
# shows black on brown.
if wait_for 5 looks_like mouse 1 1 1 0 6 -; then
  pass "the pointer shows at the top left, inverted"
else
  fail "no inverted pointer at column 1, row 1:"
  why_not mouse 1 1 1 0 6 -
fi
# No animation with the mouse on: the highlighted row shows no arrows.
for i in 1 2 3 4 5 6 7 8 9; do
  look mouse "$work/mouse/arrows$i"
  sleep 0.02
done
shown=$(cells visible 18 '«»' "$work/mouse"/arrows? | sed '/^$/d' | sort -u | tr '\n' ' ')
[ -z "$shown" ] && pass "with the mouse on the arrows do not pulse" || fail "arrows at $shown with the mouse on"

click mouse 30 9
if wait_for 5 pane_has mouse "Select a File"; then
  pass "a click on Display Ansi opens the file list"
else
  fail "a click at column 30, row 9 does not open the file list; the pane shows:"
  show_pane mouse
fi

# A click ends a held picture, and takes no snapshot.
row=$(picker_row_of mouse welcome.ans)
for _ in $(seq 3 "${row:-2}"); do tmux_ send-keys -t mouse Down; done
wait_for 5 highlighted_in_list mouse welcome.ans || fail "welcome.ans is not highlighted in the clicks list"
tmux_ send-keys -t mouse Enter
if wait_for 10 still_with mouse "press any key"; then
  click mouse 40 12
  if wait_for 5 pane_has mouse "Select a File"; then
    pass "a click at the end of the picture returns to the list"
  else
    fail "a click at the end of the picture does not return to the list:"
    show_pane mouse
  fi
  captures=$(cd "$work/clicks" && ls -- *.cap 2>/dev/null)
  [ -z "$captures" ] && pass "the click took no snapshot" || fail "the click wrote $captures"
else
  fail "welcome.ans picked with Enter does not come to its end:"
  show_pane mouse
fi

# A name picked by a click shows its picture. The button is still down when
# the file has been drawn, as it is after any real click on a small file;
# the picture must be held until a new click, not dropped at once.
row=$(picker_row_of mouse welcome.ans)
if [ -n "$row" ]; then
  tmux_ send-keys -t mouse -l $'\e'"[<0;5;${row}M"
  # A picture dropped at once may still flash for a frame: it must stay.
  if wait_for 3 still_with mouse "press any key"; then
    pass "a click on welcome.ans in the list shows its picture and holds it"
  else
    fail "a click on welcome.ans (button down on column 5, row $row) picks it, but its picture is not held; the pane shows:"
    show_pane mouse
  fi
  tmux_ send-keys -t mouse -l $'\e'"[<0;5;${row}m"
  pane_has mouse "Select a File" || click mouse 40 12
  wait_for 5 pane_has mouse "Select a File" || { fail "no list after the picture picked by a click:"; show_pane mouse; }
fi

tmux_ send-keys -t mouse Escape
wait_for 5 menu_back_on mouse 3 || { fail "Esc in the list does not return to the menu on item 3:"; show_pane mouse; }

tmux_ send-keys -t mouse m
wait_for 5 pane_has mouse "MOUSE SUPPORT" || fail '"m" does not open the mouse dialog'
tmux_ send-keys -t mouse 2
if wait_for 5 row_has mouse 13 "Mouse Un-Installed."; then pass '"2" reports Mouse Un-Installed.'; else
  fail '"2" does not report Mouse Un-Installed.; the pane shows:'
  show_pane mouse
fi
wait_for 5 menu_back_on mouse 12 || { fail "no menu after \"2\":"; show_pane mouse; }
if wait_for 5 modes_are mouse "0 0"; then pass "with support off the pane's mouse reporting is off"; else
  fail "with support off, tmux has mouse any, sgr = $(mouse_modes mouse)"
fi
# The same click now, then a key: once the key has moved the highlight, the
# click has been read before it, and did nothing.
click mouse 30 9
tmux_ send-keys -t mouse Up
if wait_for 5 menu_back_on mouse 11 && pane_lacks mouse "Select a File"; then
  pass "with support off a click on Display Ansi does nothing"
else
  fail "with support off, a click at column 30, row 9 and Up leave the pane showing:"
  show_pane mouse
fi
leave_program mouse
check_restored mouse 0 "Esc on the menu after the mouse"

# Ctrl-C in the file list with support on: the shell after the program must
# not be left with the terminal reporting the mouse.
start mouse_break 80 25 "$work/clicks"
wait_for 10 row_has mouse_break 7 "Change Directory" || fail "no menu in the second mouse pane"
tmux_ send-keys -t mouse_break m
wait_for 5 pane_has mouse_break "MOUSE SUPPORT" && tmux_ send-keys -t mouse_break 1
wait_for 5 modes_are mouse_break "1 1" || fail "support on does not turn the pane's mouse reporting on"
wait_for 5 menu_back_on mouse_break 12 && tmux_ send-keys -t mouse_break F3
wait_for 5 pane_has mouse_break "Select a File" || fail "F3 with the mouse on does not open the list"
# Stopped, the program hands the terminal back as it found it; continued,
# it takes it again with the mouse reporting and draws the list anew.
screen_state() { tmux_ display-message -p -t mouse_break '#{alternate_on} #{cursor_flag} #{mouse_any_flag}'; }
state_is() { [ "$(screen_state)" = "$1" ]; }
if wait_for 5 test -s "$work/mouse_break/pid"; then
  pid=$(cat "$work/mouse_break/pid")
  kill -TSTP "$pid"
  if wait_for 5 state_is "0 1 0"; then pass "SIGTSTP puts the terminal back: normal screen, cursor, no mouse reporting"; else
    fail "after SIGTSTP alternate_on cursor_flag mouse_any_flag = $(screen_state), not 0 1 0"
  fi
  kill -CONT "$pid"
  if wait_for 5 state_is "1 0 1" && wait_for 5 pane_has mouse_break "Select a File"; then
    pass "SIGCONT takes the terminal again and draws the list"
  else
    fail "after SIGCONT alternate_on cursor_flag mouse_any_flag = $(screen_state); the pane shows:"
    show_pane mouse_break
  fi
fi
tmux_ send-keys -t mouse_break C-c
check_restored mouse_break 255 "Ctrl-C in the list with the mouse on"
if modes_are mouse_break "0 0"; then pass "Ctrl-C with the mouse on leaves mouse reporting off"; else
  fail "after Ctrl-C with the mouse on, tmux has mouse any, sgr = $(mouse_modes mouse_break)"
fi
