# The end of a picture taller than the screen: Home brings its first row
# back, End its final screen, and Esc returns to the list; a picture that
# never scrolled still ends on an arrow key, which the list then acts on.
# With mouse support on, a notch of the wheel (an SGR report of button 64
# or 65) moves the view three rows.

mkdir -p "$work/tall/files"
for n in $(seq -w 1 60); do printf 'tall line %s\r\n' "$n"; done > "$work/tall/files/tall60.ans"
for n in $(seq -w 1 20); do printf 'short line %s\r\n' "$n"; done > "$work/tall/files/short20.ans"

# open_in_list NAME FILE-NAME: F3 from the menu, the highlight moved to it.
open_in_list() {
  local row
  tmux_ send-keys -t "$1" F3
  wait_for 5 pane_has "$1" "Select a File" || { fail "F3 does not open the file list"; return 1; }
  row=$(picker_row_of "$1" "$2")
  [ -n "$row" ] || { fail "$2 is not in the list:"; show_pane "$1"; return 1; }
  for _ in $(seq 3 "$row"); do tmux_ send-keys -t "$1" Down; done
  wait_for 5 highlighted_in_list "$1" "$2" || { fail "$2 is not highlighted"; return 1; }
}

start tall 80 25 "$work/tall/files"
wait_for 10 row_has tall 7 "Change Directory" || { fail "no menu in the pane:"; show_pane tall; }
if open_in_list tall tall60.ans; then
  tmux_ send-keys -t tall Enter
  # 60 lines and the line end after the last: the final screen holds lines
  # 37 to 60 above a blank row.
  if wait_for 10 still_with tall "tall line 60" && row_has tall 1 "tall line 37"; then
    pass "the 60-line picture ends on its last lines"
    tmux_ send-keys -t tall Home
    if wait_for 5 row_has tall 1 "tall line 01" && row_has tall 25 "tall line 25"; then
      pass "Home at the end shows the picture's first row"
    else
      fail "Home at the end does not show line 01 on top; the pane shows:"
      show_pane tall
    fi
    tmux_ send-keys -t tall Down
    if wait_for 5 row_has tall 1 "tall line 02"; then pass "Down moves the view one row"; else
      fail "Down does not move the view one row; the pane shows:"
      show_pane tall
    fi
    tmux_ send-keys -t tall End
    if wait_for 5 row_has tall 24 "tall line 60" && row_has tall 1 "tall line 37"; then
      pass "End shows the final screen again with the last row"
    else
      fail "End does not bring the final screen back; the pane shows:"
      show_pane tall
    fi
    tmux_ send-keys -t tall Escape
    if wait_for 5 highlighted_in_list tall tall60.ans; then pass "Esc at the scrolled end returns to the list"; else
      fail "Esc at the scrolled end does not return to the list on tall60.ans:"
      show_pane tall
    fi
  else
    fail "tall60.ans does not come to a still end on its last lines; the pane shows:"
    show_pane tall
  fi
  tmux_ send-keys -t tall Escape
  wait_for 5 row_has tall 7 "Change Directory" || fail "Esc in the list does not return to the menu"
fi

if open_in_list tall short20.ans; then
  tmux_ send-keys -t tall Enter
  if wait_for 10 still_with tall "short line 20" && row_has tall 1 "short line 01"; then
    tmux_ send-keys -t tall Down
    if wait_for 5 highlighted_in_list tall tall60.ans; then
      pass "Down at the end of a picture that never scrolled returns to the list and moves to tall60.ans"
    else
      fail "Down at the end of the 20-line picture does not leave the list on tall60.ans:"
      show_pane tall
    fi
  else
    fail "short20.ans does not come to a still end; the pane shows:"
    show_pane tall
  fi
  tmux_ send-keys -t tall Escape
  wait_for 5 row_has tall 7 "Change Directory" || fail "Esc in the list does not return to the menu"
fi
wheel() {  # wheel NAME 64|65: one notch up or down, the pointer at 40, 12
  tmux_ send-keys -t "$1" -l $'\e'"[<$2;40;12M"
}
tmux_ send-keys -t tall m
wait_for 5 pane_has tall "MOUSE SUPPORT" && tmux_ send-keys -t tall 1
wait_for 5 row_has tall 7 "Change Directory" || { fail "no menu after the mouse dialog's \"1\":"; show_pane tall; }
if open_in_list tall tall60.ans; then
  tmux_ send-keys -t tall Enter
  if wait_for 10 still_with tall "tall line 60" && row_has tall 1 "tall line 37"; then
    wheel tall 64
    if wait_for 5 row_has tall 1 "tall line 34"; then
      wheel tall 65
      wheel tall 65
      if wait_for 5 row_has tall 1 "tall line 37" && row_has tall 24 "tall line 60"; then
        pass "the wheel moves the held view three rows a notch, up and down to the final screen"
      else
        fail "two notches down do not bring the final screen back; the pane shows:"
        show_pane tall
      fi
    else
      fail "a notch up does not move the view three rows; the pane shows:"
      show_pane tall
    fi
    tmux_ send-keys -t tall x
    wait_for 5 pane_has tall "Select a File" || fail "x does not end the held picture with the mouse on"
  else
    fail "tall60.ans with the mouse on does not come to a still end; the pane shows:"
    show_pane tall
  fi
  tmux_ send-keys -t tall Escape
  wait_for 5 row_has tall 7 "Change Directory" || fail "Esc in the list does not return to the menu"
fi
leave_program tall
check_restored tall 0 "Esc on the menu after the tall pictures"
