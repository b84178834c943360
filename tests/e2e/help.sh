# The help browser as the user meets it: "h" on the main menu opens the
# topics, Down and Enter show the page of "Change File Mask", any key goes
# back to the topics on the same one, and Esc returns to the menu on
# "HELP & Information".

help_labels=("Change Directory" "Change File Mask" "Display Ansi" "Execute VGA" "Display Capture"
  "Play/Stop MOD" "Change Delay" "Change Video Mode" "Change MOD Volume" "Screen Saver Timer"
  "HELP & Information" "Mouse On/Off" "Exit to Dos/Shell")

# topic_specs TOPIC: its row is black on cyan (the animation's marks may
# show any colour), every other topic white on black.
topic_specs() {
  local i
  for i in $(seq 1 13); do
    if [ "$i" = "$1" ]; then echo "$((i + 6)) 26 53 0 3 ■"; else echo "$((i + 6)) 26 53 15 0 -"; fi
  done
}
topic_on() {  # topic_on NAME TOPIC
  row_has "$1" 3 "HELP  MENU" || return 1
  # shellcheck disable=SC2046
  looks_like "$1" $(topic_specs "$2")
}
check_topic() {  # check_topic NAME TOPIC WHAT
  if wait_for 5 topic_on "$1" "$2"; then
    pass "$3: the topics show with topic $2 highlighted (row $(($2 + 6)))"
  else
    fail "$3: the topics do not show with topic $2 alone highlighted:"
    show_pane "$1"
    # shellcheck disable=SC2046
    why_not "$1" $(topic_specs "$2")
  fi
}

# menu_specs ITEM: the main menu's item is light cyan on blue (its arrows
# may show any colour), every other item black on cyan.
menu_specs() {
  local i
  for i in $(seq 1 13); do
    if [ "$i" = "$1" ]; then echo "$((i + 6)) 28 55 11 1 «»"; else echo "$((i + 6)) 28 55 0 3 -"; fi
  done
}
menu_on() {  # menu_on NAME ITEM
  row_has "$1" 7 "Change Directory" || return 1
  # shellcheck disable=SC2046
  looks_like "$1" $(menu_specs "$2")
}

start help 80 25
if wait_for 10 menu_on help 1; then
  pass "the menu opens on item 1"
else
  fail "no main menu on item 1; the pane shows:"
  show_pane help
fi

tmux_ send-keys -t help h
check_topic help 1 '"h" on the menu'
look help "$work/help/list"
if report=$(cells picture "$here/../../src/screens/art/02-help-menu.pic" "$work/help/list" 26 7 53 19); then
  pass "the topics stand on picture 2"
else
  fail "the help screen is not picture 2 around its topics: $report"
fi
wrong=""
# The highlighted row keeps the animation's marks in its outer cells.
mapfile -t texts < <(cells text "$work/help/list" 26 53 $(seq 7 19) | sed 's/■/ /g')
for i in $(seq 1 13); do
  want=$(printf '     %-23s' "${help_labels[i - 1]}")
  [ "${texts[i - 1]-}" = "$want" ] || wrong="$wrong topic $i on row $((i + 6)) reads '${texts[i - 1]-}';"
done
if [ -z "$wrong" ]; then pass "the 13 topics are the menu's texts, on rows 7 to 19 from column 26"; else fail "topics:$wrong"; fi

# The marks swing: visible ■ at mirrored places among the outer five cells
# at each end of the bar. Bursts of looks span most of a swing (ten frames
# of 70 ms), so that looks in the swing's own rhythm cannot all see one place.
mark_places=""
marks_swing() {
  local i
  for i in $(seq 10 29); do
    look help "$work/help/marks$i"
    sleep 0.02
  done
  mark_places=$( (echo "$mark_places"; cells visible 7 '■' "$work/help"/marks??) | sed '/^$/d' | sort -u)
  [ "$(wc -l <<<"$mark_places")" -ge 5 ]
}
if wait_for 20 marks_swing; then
  bad=$(awk '{
    split($1, l, ":"); split($2, r, ":")
    if (NF != 2 || l[2] < 26 || l[2] > 30 || l[2] + r[2] != 79) print }' <<<"$mark_places")
  places=$(tr '\n' ',' <<<"$mark_places")
  if [ -z "$bad" ]; then pass "the marks swing in row 7 (seen at $places)"; else fail "the marks stand wrong: $bad"; fi
else
  fail "the marks do not move across looks at row 7 (seen: $(tr '\n' ',' <<<"$mark_places"))"
fi

tmux_ send-keys -t help Down
check_topic help 2 "Down"

tmux_ send-keys -t help Enter
if wait_for 5 row_has help 3 "Change File Mask"; then
  look help "$work/help/page"
  title=$(cells find "$work/help/page" "Change File Mask")
  if [ "$title" = "3 32 14 1" ]; then
    pass "Enter on topic 2 shows the page titled Change File Mask, yellow on blue"
  else
    fail "the title Change File Mask stands at row, column, fg, bg = $title, not 3 32 14 1"
  fi
  wrong=""
  for line in "8 Displays current file mask." "10 <Enter> defaults to current file mask" \
    "12 Any valid DOS file mask format is acceptable input."; do
    row_has help "${line%% *}" "${line#* }" || wrong="$wrong row ${line%% *} lacks '${line#* }';"
  done
  if [ -z "$wrong" ]; then pass "the page holds the help text of the file mask"; else fail "the page:$wrong"; fi
  if report=$(cells picture "$here/../../src/screens/art/help-page.pic" "$work/help/page" 12 3 67 18); then
    pass "the page is drawn on the help pages' frame"
  else
    fail "the page's frame is not the help pages' one: $report"
  fi
else
  fail "Enter on topic 2 does not show the page of Change File Mask; the pane shows:"
  show_pane help
fi

tmux_ send-keys -t help x
check_topic help 2 "a key on the page"

tmux_ send-keys -t help Escape
if wait_for 5 menu_on help 11; then
  pass "Esc in the topics returns to the menu with HELP & Information highlighted"
else
  fail "after Esc the menu is not on item 11:"
  show_pane help
  # shellcheck disable=SC2046
  why_not help $(menu_specs 11)
fi

leave_program help
check_restored help 0 "Esc on the menu"
