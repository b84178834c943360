# Change Video Mode as a user meets it: F8, "5", Enter, then tall50.ans
# plays in 80 x 50. A pane of 50 rows shows it whole and, after it, the
# 25-row menus in its middle again; a pane of 25 rows shows the size notice
# instead of a cut picture until it grows, and the menu after the display.

tall_top='                   ·             *                          *               *'
tall_second='TALL FIFTY'
tall_bottom=' tall50.ans    made for 80 x 50: pick 50 lines in Change Video Mode'
notice='ansiscope needs a terminal of at least 80 x 50'

row_is() {  # row_is NAME ROW TEXT: the whole row, trailing blanks aside
  [ "$(pane_row "$1" "$2" | sed 's/ *$//')" = "$3" ]
}
tall_whole() { row_is "$1" 1 "$tall_top" && row_has "$1" 2 "$tall_second" && row_is "$1" 50 "$tall_bottom"; }
# The 25-row menu with its top row at pane row OFFSET + 1 and nothing on the
# pane's rows outside it.
menu_at() {  # menu_at NAME OFFSET PANE-ROWS
  local row
  row_has "$1" $(($2 + 7)) "Change Directory" && row_has "$1" $(($2 + 19)) "Exit to Dos/Shell" || return 1
  for row in $(seq 1 "$2") $(seq $(($2 + 26)) "$3"); do
    [ -z "$(pane_row "$1" "$row" | tr -d ' ')" ] || return 1
  done
}

# choose_fifty NAME OFFSET: F8, "5", Enter from the menu; the dialog's rows
# stand OFFSET rows down the pane.
choose_fifty() {
  local name=$1 offset=$2
  tmux_ send-keys -t "$name" F8
  if wait_for 5 row_has "$name" $((offset + 5)) "GRAPHICS MODE SELECTION" &&
    wait_for 5 row_has "$name" $((offset + 14)) "CURRENT=>4<"; then
    pass "$name: F8 opens the mode dialog on item 4 (80 columns colour)"
  else
    fail "$name: F8 does not open the mode dialog on item 4; the pane shows:"
    show_pane "$name"
  fi
  tmux_ send-keys -t "$name" 5
  if wait_for 5 row_has "$name" $((offset + 14)) "NEW=>5<"; then
    pass "$name: \"5\" shows 5 after NEW=>"
  else
    fail "$name: \"5\" does not show 5 after NEW=>; the pane shows:"
    show_pane "$name"
  fi
  tmux_ send-keys -t "$name" Enter
  if wait_for 5 row_has "$name" $((offset + 7)) "Change Directory"; then
    pass "$name: Enter goes back to the menu"
  else
    fail "$name: Enter does not go back to the menu; the pane shows:"
    show_pane "$name"
  fi
}

# pick_tall NAME OFFSET: F3 and tall50.ans from the list.
pick_tall() {
  local name=$1 offset=$2 row
  tmux_ send-keys -t "$name" F3
  wait_for 5 pane_has "$name" "Select a File" || fail "$name: F3 does not open the file list"
  row=$(picker_row_of "$name" tall50.ans)
  if [ -z "$row" ]; then
    fail "$name: tall50.ans is not in the list:"
    show_pane "$name"
    return 1
  fi
  for _ in $(seq 3 $((row - offset))); do tmux_ send-keys -t "$name" Down; done
  if ! wait_for 5 highlighted_in_list "$name" tall50.ans; then
    fail "$name: tall50.ans is not highlighted:"
    show_pane "$name"
    return 1
  fi
  tmux_ send-keys -t "$name" Enter
}

# leave_display NAME OFFSET PANE-ROWS: a key ends the held picture, Esc the
# list; the menu must stand where an 80 x 25 screen puts it.
leave_display() {
  local name=$1 offset=$2 rows=$3
  tmux_ send-keys -t "$name" Space
  wait_for 5 pane_has "$name" "Select a File" || fail "$name: the list does not come back after the picture"
  tmux_ send-keys -t "$name" Escape
  if wait_for 5 menu_at "$name" "$offset" "$rows"; then
    pass "$name: back in 80 x 25: the menu on pane rows $((offset + 7)) to $((offset + 19)), nothing around it"
  else
    fail "$name: the menu is not back as an 80 x 25 screen at pane row $((offset + 1)); the pane shows:"
    show_pane "$name"
  fi
  pane_has "$name" "needs a terminal" && fail "$name: the size notice stays after the display"
}

# A pane of 80 x 50: the 25-row screens stand 12 rows down, in its middle.
start tall 80 50
if wait_for 10 menu_at tall 12 50; then
  pass "tall: the menu stands in the middle of the 50-row pane"
else
  fail "tall: no menu in the middle of the 50-row pane; it shows:"
  show_pane tall
fi
choose_fifty tall 12
if pick_tall tall 12; then
  if wait_for 10 tall_whole tall; then
    pass "tall: tall50.ans shows whole: its first line on row 1, its last on row 50"
  else
    fail "tall: tall50.ans is not whole on the 50 rows; the pane shows:"
    show_pane tall
  fi
  pane_has tall "$notice" && fail "tall: the size notice shows on a pane of 80 x 50"
  leave_display tall 12 50
fi
leave_program tall
check_restored tall 0 "Esc in the menu after the 50-row display"

# A pane of 80 x 25: the notice, never a part of the picture; the picture
# whole once the pane grows, the notice again when it shrinks, and no key
# acting while the notice shows.
start short 80 25
wait_for 10 menu_at short 0 25 || { fail "short: no menu on the 25-row pane:"; show_pane short; }
choose_fifty short 0
if pick_tall short 0; then
  if wait_for 10 pane_has short "$notice; this one is 80 x 25"; then
    pass "short: the 80 x 25 pane shows the size notice"
  else
    fail "short: no size notice on the 80 x 25 pane; it shows:"
    show_pane short
  fi
  if pane_has short "TALL FIFTY" || pane_has short "made for 80 x 50" || pane_has short "*"; then
    fail "short: a part of the picture shows beside the notice:"
    show_pane short
  else
    pass "short: no part of the picture shows beside the notice"
  fi
  tmux_ resize-window -t short -x 80 -y 50
  if wait_for 10 tall_whole short; then
    pass "short: grown to 80 x 50, the pane shows tall50.ans whole"
  else
    fail "short: grown to 80 x 50, the pane does not show tall50.ans whole:"
    show_pane short
  fi
  tmux_ resize-window -t short -x 80 -y 25
  if wait_for 10 pane_has short "$notice; this one is 80 x 25"; then
    pass "short: shrunk again, the pane shows the notice again"
  else
    fail "short: shrunk again, the pane shows no notice:"
    show_pane short
  fi
  # The key that would end the picture does nothing while it cannot be
  # seen; once the pane is large enough again, it ends it.
  tmux_ send-keys -t short Space
  sleep 0.5
  if pane_has short "$notice; this one is 80 x 25" && pane_lacks short "Select a File"; then
    pass "short: a key typed while the notice shows does nothing"
  else
    fail "short: a key typed while the notice shows acted; the pane shows:"
    show_pane short
  fi
  tmux_ resize-window -t short -x 80 -y 50
  wait_for 10 tall_whole short || { fail "short: grown again, tall50.ans is not whole:"; show_pane short; }
  leave_display short 12 50
fi
leave_program short
check_restored short 0 "Esc in the menu after the display on a short pane"
