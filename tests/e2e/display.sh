# An ANSI display to its end, a snapshot taken there, and the capture viewer
# showing it again: the capture must hold exactly the cells the pane showed.

# Looks at a still picture over more than two halves of the blink.
take_looks() {  # take_looks NAME PREFIX
  local i
  for i in 1 2 3 4 5 6 7 8; do
    look "$1" "$work/$1/$2$i"
    sleep 0.1
  done
}
compare_looks() {  # compare_looks NAME PREFIX CAPTURE WHAT [--columns N]
  local report
  if report=$(cells compare "$3" "${@:5}" "$work/$1/$2"?); then
    pass "$4 ($report)"
  else
    fail "$4: $report"
  fi
}

start snap 80 25
wait_for 10 row_has snap 7 "Change Directory" || { fail "no menu in the display pane:"; show_pane snap; }
tmux_ send-keys -t snap F3
wait_for 5 pane_has snap "Select a File" || fail "F3 does not open the file list"
row=$(picker_row_of snap welcome.ans)
if [ -n "$row" ]; then
  for _ in $(seq 3 "$row"); do tmux_ send-keys -t snap Down; done
  if wait_for 5 highlighted_in_list snap welcome.ans; then pass "Down moves the highlight to welcome.ans"; else
    fail "welcome.ans is not highlighted after $((row - 2)) Down:"
    show_pane snap
  fi
else
  fail "welcome.ans is not in the list:"
  show_pane snap
fi
tmux_ send-keys -t snap Enter
if wait_for 10 still_with snap "press any key"; then
  take_looks snap shown
  tmux_ send-keys -t snap s
  if wait_for 5 test -s "$art/file0.cap" && wait_for 5 pane_has snap "Select a File"; then
    pass '"s" at the end writes file0.cap and returns to the list'
    compare_looks snap shown "$art/file0.cap" "file0.cap holds the cells the pane showed at the end"
  else
    fail '"s" at the end writes no file0.cap, or the list does not come back; the pane shows:'
    show_pane snap
  fi
  if wait_for 5 highlighted_in_list snap welcome.ans; then pass "the list opens again on welcome.ans"; else
    fail "the list does not open again on welcome.ans:"
    show_pane snap
  fi
else
  fail "welcome.ans does not come to a still end with 'press any key'; the pane shows:"
  show_pane snap
fi
# An arrow key ends the held picture, and the list acts on its scan code.
row=$(picker_row_of snap welcome.ans)
if [ -n "$row" ]; then
  if [ "$row" -gt 2 ]; then key=Up next=$((row - 1)); else key=Down next=$((row + 1)); fi
  look snap "$work/snap/look"
  neighbour=$(cells text "$work/snap/look" 3 14 "$next" | sed 's/ *$//')
  tmux_ send-keys -t snap Enter
  if wait_for 10 still_with snap "press any key"; then
    tmux_ send-keys -t snap "$key"
    if wait_for 5 highlighted_in_list snap "$neighbour"; then
      pass "$key at the end of the picture returns to the list and moves to $neighbour"
    else
      fail "$key at the end of the picture does not leave the list on $neighbour:"
      show_pane snap
    fi
  else
    fail "welcome.ans does not come to its end a second time:"
    show_pane snap
  fi
fi
tmux_ send-keys -t snap Escape
wait_for 5 row_has snap 7 "Change Directory" || fail "Esc in the list does not return to the menu"
captures=$(cd "$art" && ls -- *.cap 2>/dev/null | tr '\n' ' ')
[ "$captures" = "file0.cap " ] || fail "the captures written are: $captures"

tmux_ send-keys -t snap F5
if wait_for 5 pane_has snap "Select a File" && wait_for 5 highlighted_in_list snap file0.cap; then
  pass "F5 lists file0.cap"
  tmux_ send-keys -t snap Enter
  if [ -s "$art/file0.cap" ] && wait_for 5 still_with snap "press any key"; then
    take_looks snap viewed
    compare_looks snap viewed "$art/file0.cap" "the capture viewer shows file0.cap cell for cell"
  else
    fail "Enter on file0.cap does not show it; the pane shows:"
    show_pane snap
  fi
  # Keys typed before Enter show at the top left, over the picture.
  tmux_ send-keys -t snap -l "xy"
  if wait_for 5 eval '[ "$(pane_row snap 1 | cut -c1-2)" = xy ]'; then pass "keys typed in the capture viewer echo at the top left"; else
    fail "keys typed in the capture viewer do not echo at row 1: $(pane_row snap 1)"
  fi
  tmux_ send-keys -t snap Enter
  if wait_for 5 pane_has snap "Select a File"; then pass "Enter leaves the capture for the list"; else
    fail "Enter does not leave the capture; the pane shows:"
    show_pane snap
  fi
else
  fail "F5 does not list file0.cap; the pane shows:"
  show_pane snap
fi
tmux_ send-keys -t snap Escape
wait_for 5 row_has snap 7 "Change Directory" || fail "Esc in the capture list does not return to the menu"

# A picture that switches to 40 columns: each cell takes two terminal
# columns, and a snapshot still holds 2000 cells, the shown ones first.
tmux_ send-keys -t snap F3
wait_for 5 pane_has snap "Select a File" || fail "F3 does not open the file list again"
row=$(picker_row_of snap small40.ans)
home_row=2  # a list opens on its first entry
if [ -n "$row" ]; then
  if [ "$row" -gt "$home_row" ]; then key=Down; else key=Up; fi
  for _ in $(seq $((row > home_row ? row - home_row : home_row - row))); do tmux_ send-keys -t snap "$key"; done
  wait_for 5 highlighted_in_list snap small40.ans || fail "small40.ans is not highlighted"
  tmux_ send-keys -t snap Enter
  if wait_for 10 still_with snap "s m a l l"; then
    take_looks snap narrow
    tmux_ send-keys -t snap s
    if wait_for 5 test -s "$art/file1.cap" && wait_for 5 pane_has snap "Select a File"; then
      compare_looks snap narrow "$art/file1.cap" "file1.cap of the 40-column picture holds what the pane showed" --columns 40
    else
      fail '"s" at the end of small40.ans writes no file1.cap:'
      show_pane snap
    fi
  else
    fail "small40.ans does not come to a still end:"
    show_pane snap
  fi
  tmux_ send-keys -t snap Escape
else
  fail "small40.ans is not in the list:"
  show_pane snap
  tmux_ send-keys -t snap Escape
fi
wait_for 5 row_has snap 7 "Change Directory" || fail "Esc in the list does not return to the menu"
leave_program snap
check_restored snap 0 "Esc on the menu after the display"
