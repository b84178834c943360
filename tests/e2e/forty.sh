# A 40-column picture in an 80-column pane: each cell takes two pane
# columns, full blocks make one bar without stripes and the lines of a box
# meet across the doubled cells.

mkdir -p "$work/forty"
# 40 x 25 colour, then a bar of ten full blocks and a double-lined box.
printf '\033[=1h\033[0;37;40m\333\333\333\333\333\333\333\333\333\333\r\n\311\315\315\315\273\r\n\272   \272\r\n\310\315\315\315\274\r\n' \
  > "$work/forty/blocks.ans"

start forty 80 25 "$work/forty"
wait_for 10 row_has forty 7 "Change Directory" || { fail "no menu in the forty pane:"; show_pane forty; }
tmux_ send-keys -t forty F3
wait_for 5 pane_has forty "Select a File" || fail "F3 does not open the file list"
row=$(picker_row_of forty blocks.ans)
if [ -n "$row" ]; then
  for _ in $(seq 3 "$row"); do tmux_ send-keys -t forty Down; done
  wait_for 5 highlighted_in_list forty blocks.ans || fail "blocks.ans is not highlighted"
  tmux_ send-keys -t forty Enter
  bar=$(printf '█%.0s' $(seq 20))
  if wait_for 10 row_has forty 1 "$bar"; then
    if [ "$(pane_row forty 1 | sed 's/ *$//')" = "$bar" ]; then
      pass "ten full blocks in 40 columns show as one bar of 20 pane columns"
    else
      fail "the bar of full blocks is not whole: '$(pane_row forty 1)'"
    fi
  else
    fail "no bar of 20 full blocks on row 1 (stripes?); the pane shows:"
    show_pane forty
  fi
  expected_box() {
    [ "$(pane_row forty 2)" = "╔═══════╗" ] && [ "$(pane_row forty 3 | sed "s/ *$//")" = "║       ║" ] && [ "$(pane_row forty 4)" = "╚═══════╝" ]
  }
  if expected_box; then
    pass "the box's lines are joined across the doubled cells"
  else
    fail "the box's lines are broken; the pane shows:"
    show_pane forty
  fi
else
  fail "blocks.ans is not in the list:"
  show_pane forty
fi
tmux_ send-keys -t forty C-c
check_restored forty 255 "Ctrl-C in the 40-column display"
