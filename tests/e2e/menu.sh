# The main menu as the user meets it: picture 4 with the items in its slot,
# the highlight and its pulsing arrows, the keys that move it, and the items
# that come straight back. Runs in a directory without capture files.

menu_labels=("Change Directory" "Change File Mask" "Display Ansi" "Execute VGA" "Display Capture"
  "Play/Stop MOD" "Change Delay" "Change Video Mode" "Change MOD Volume" "Screen Saver Timer"
  "HELP & Information" "Mouse On/Off" "Exit to Dos/Shell")

# highlight_specs ITEM: the item's row is light cyan on blue (its arrow
# cells may show any colour), and every other item black on cyan.
highlight_specs() {
  local i
  for i in $(seq 1 13); do
    if [ "$i" = "$1" ]; then echo "$((i + 6)) 28 55 11 1 «»"; else echo "$((i + 6)) 28 55 0 3 -"; fi
  done
}
highlight_on() {  # highlight_on NAME ITEM
  # shellcheck disable=SC2046
  looks_like "$1" $(highlight_specs "$2")
}
check_highlight() {  # check_highlight NAME ITEM WHAT
  if wait_for 5 highlight_on "$1" "$2"; then
    pass "$3: the highlight is on item $2 (row $(($2 + 6)))"
  else
    fail "$3: the highlight is not on item $2 alone:"
    # shellcheck disable=SC2046
    why_not "$1" $(highlight_specs "$2")
  fi
}

start menu 80 25
if wait_for 10 row_has menu 7 "Change Directory"; then
  look menu "$work/menu/first"
  if report=$(cells picture "$here/../../src/screens/art/04-main-menu.pic" "$work/menu/first" 28 7 55 19); then
    pass "the menu screen is picture 4 around the item slot"
  else
    fail "the menu screen is not picture 4: $report"
  fi
  wrong=""
  # The highlighted row keeps arrow glyphs in its margins, drawn unseen.
  mapfile -t texts < <(cells text "$work/menu/first" 28 55 $(seq 7 19) | sed 's/«/ /g; s/»/ /g')
  for i in $(seq 1 13); do
    want=$(printf '     %-23s' "${menu_labels[i - 1]}")
    [ "${texts[i - 1]-}" = "$want" ] || wrong="$wrong item $i on row $((i + 6)) reads '${texts[i - 1]-}';"
  done
  if [ -z "$wrong" ]; then pass "the 13 items stand on rows 7 to 19 from column 28"; else fail "menu items:$wrong"; fi
else
  fail "no menu on row 7; the pane shows:"
  show_pane menu
fi
check_highlight menu 1 "at start"

# The arrows pulse: the visible « and » stand at mirrored columns that move.
# Bursts of looks span most of a cycle of the pulse (ten frames of 70 ms),
# so that looks spaced by the cycle's own rhythm cannot all see one place.
arrow_places=""
arrows_pulse() {
  local i
  for i in $(seq 10 29); do
    look menu "$work/menu/arrows$i"
    sleep 0.02
  done
  arrow_places=$( (echo "$arrow_places"; cells visible 7 '«»' "$work/menu"/arrows??) | sed '/^$/d' | sort -u)
  # All five offsets, each pair mirrored about the slot's middle.
  [ "$(wc -l <<<"$arrow_places")" -ge 5 ]
}
if wait_for 10 arrows_pulse; then
  bad=$(awk '{
    split($1, l, ":"); split($2, r, ":")
    if (NF != 2 || l[1] != "«" || r[1] != "»" || l[2] < 28 || l[2] > 32 || l[2] + r[2] != 83) print }' <<<"$arrow_places")
  places=$(tr '\n' ',' <<<"$arrow_places")
  if [ -z "$bad" ]; then pass "the arrows pulse in row 7 (seen at $places)"; else fail "the arrows stand wrong: $bad"; fi
else
  fail "the arrows do not move across looks at row 7 (seen: $(tr '\n' ',' <<<"$arrow_places"))"
fi

tmux_ send-keys -t menu Down
check_highlight menu 2 "Down"
tmux_ send-keys -t menu Up
check_highlight menu 1 "Up"
tmux_ send-keys -t menu Up
check_highlight menu 13 "Up on item 1"
tmux_ send-keys -t menu Down
check_highlight menu 1 "Down on item 13"

# Display Capture with nothing to show: the message, then the menu again.
tmux_ send-keys -t menu F5
if wait_for 5 pane_has menu "NO FILES FOUND!!"; then
  look menu "$work/menu/look"
  place=$(cells find "$work/menu/look" "NO FILES FOUND!!")
  if [ "$place" = "11 33 12 0" ]; then
    pass "F5 without capture files shows NO FILES FOUND!! in light red at row 11"
  else
    fail "NO FILES FOUND!! stands at row, column, fg, bg = $place, not 11 33 12 0"
  fi
else
  fail "F5 without capture files shows no message; the pane shows:"
  show_pane menu
fi
wait_for 5 pane_lacks menu "NO FILES FOUND!!" || fail "the message stays"
check_highlight menu 5 "back from Display Capture"

# "h" opens the help topics; Esc there comes back on item 11.
tmux_ send-keys -t menu h
wait_for 5 row_has menu 3 "HELP  MENU" || fail '"h" does not open the help topics'
tmux_ send-keys -t menu Escape
check_highlight menu 11 '"h" and Esc'

# F4 opens the Execute dialog; Esc there comes back on item 4.
tmux_ send-keys -t menu F4
wait_for 5 row_has menu 8 "DISPLAY VGA" || fail "F4 does not open the Execute dialog"
tmux_ send-keys -t menu Escape
check_highlight menu 4 "F4 and Esc"

tmux_ send-keys -t menu m
if wait_for 5 pane_has menu "MOUSE SUPPORT"; then
  look menu "$work/menu/look"
  if report=$(cells picture "$here/../../src/screens/art/07-mouse.pic" "$work/menu/look"); then
    pass '"m" opens the mouse dialog, picture 7'
  else
    fail "\"m\" opens a screen with MOUSE SUPPORT that is not picture 7: $report"
  fi
else
  fail '"m" does not open the mouse dialog; the pane shows:'
  show_pane menu
fi
tmux_ send-keys -t menu Escape
check_highlight menu 12 "Esc in the mouse dialog"

leave_program menu
check_restored menu 0 "Esc on the menu"
