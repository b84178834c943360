# The pointer and the wheel with mouse support on, as a terminal user meets
# them: a dialog opened from another (the file list of Play/Stop MOD) hands
# the pointer back as it found it, so after F6, P, Esc the menu and the next
# dialog still show it; a notch of the wheel (an SGR report of button 64 or
# 65, as the terminal writes it) steps the menu's highlight as Up and Down do.

menu_on() {  # menu_on NAME ITEM: the menu shows, highlight on ITEM
  row_has "$1" 7 "Change Directory" && looks_like "$1" $(($2 + 6)) 28 55 11 1 «»
}
wheel() {  # wheel NAME 64|65: one notch up or down, the pointer at 40, 12
  tmux_ send-keys -t "$1" -l $'\e'"[<$2;40;12M"
}
# The pointer is an inverted cell at the top left: on the menu's top row
# (white on blue) it shows black on brown; on the delay meter's black, a
# light grey cell.
menu_pointer() { looks_like "$1" 1 1 1 0 6 -; }
meter_pointer() { looks_like "$1" 1 1 1 0 7 -; }

mkdir -p "$work/tunes"
printf 'not really a module\n' > "$work/tunes/tune.mod"

start pointer 80 25 "$work/tunes"
wait_for 10 row_has pointer 7 "Change Directory" || { fail "no menu in the pointer pane:"; show_pane pointer; }
tmux_ send-keys -t pointer m
wait_for 5 pane_has pointer "MOUSE SUPPORT" && tmux_ send-keys -t pointer 1
wait_for 5 menu_on pointer 12 || { fail "no menu after the mouse dialog's \"1\":"; show_pane pointer; }
wait_for 5 menu_pointer pointer || { fail "no pointer on the menu with support on:"; why_not pointer 1 1 1 0 6 -; }

tmux_ send-keys -t pointer F6
wait_for 5 pane_has pointer "[P]lay" || fail "F6 does not open the Play/Stop MOD dialog"
tmux_ send-keys -t pointer p
wait_for 5 pane_has pointer "tune.mod" || { fail "P does not list tune.mod:"; show_pane pointer; }
tmux_ send-keys -t pointer Escape
if wait_for 5 menu_on pointer 6 && wait_for 5 menu_pointer pointer; then
  pass "after F6, P, Esc the menu shows the pointer"
else
  fail "after F6, P, Esc the menu shows no pointer at the top left:"
  why_not pointer 1 1 1 0 6 -
fi
tmux_ send-keys -t pointer F7
wait_for 5 pane_has pointer "DELAY" || fail "F7 does not open the delay meter"
if wait_for 5 meter_pointer pointer; then
  pass "and so does the next dialog, the delay meter"
else
  fail "the delay meter after F6, P, Esc shows no pointer at the top left:"
  why_not pointer 1 1 1 0 7 -
fi
tmux_ send-keys -t pointer Escape
wait_for 5 menu_on pointer 7 || { fail "Esc in the delay meter does not return to the menu on item 7:"; show_pane pointer; }

# The wheel on the menu: down twice, up once.
wheel pointer 65
wait_for 5 menu_on pointer 8 && wheel pointer 65
wait_for 5 menu_on pointer 9 && wheel pointer 64
if wait_for 5 menu_on pointer 8; then
  pass "the wheel steps the menu's highlight down and up, a step a notch"
else
  fail "after two notches down and one up from item 7 the highlight is not on item 8:"
  show_pane pointer
fi
# The notches came with the pointer on item 6: a notch taken as a click
# would have opened Play/Stop MOD.
if still_with pointer "Change Directory" && pane_lacks pointer "[P]lay"; then
  pass "a notch over an item does not choose it"
else
  fail "a notch with the pointer on item 6 left the pane showing:"
  show_pane pointer
fi
leave_program pointer
check_restored pointer 0 "Esc on the menu after the pointer checks"
