# The file picker's keys in a list of 45 names (three columns of the page):
# the highlight moves by rows and columns, and Esc leaves to the menu.

# place_specs COLUMN ROW: the name there is light cyan on black and the
# names of the other places in reach are dark grey on light grey.
place_specs() {
  local c r
  for c in 3 18 33; do
    for r in 2 3 4; do
      if [ "$c" = "$1" ] && [ "$r" = "$2" ]; then echo "$r $c $((c + 6)) 11 0 -"; else echo "$r $c $((c + 6)) 8 7 -"; fi
    done
  done
}

mkdir -p "$work/many"
for i in $(seq -w 1 45); do printf '\033[0mfile %s\r\n' "$i" > "$work/many/f$i.ans"; done

start picker 80 25 "$work/many"
wait_for 10 row_has picker 7 "Change Directory" || { fail "no menu in the picker pane:"; show_pane picker; }
tmux_ send-keys -t picker F3
page_is() { look picker "$work/picker/look" && [ "$(cells text "$work/picker/look" 71 78 24)" = "$1" ]; }
if wait_for 5 pane_has picker "Select a File" && wait_for 5 page_is "Pg. 1/ 1"; then
  pass "45 names make page 1 of 1"
else
  fail "the list of 45 names does not show page 1 of 1:"
  show_pane picker
fi
names=$(tmux_ capture-pane -p -t picker | grep -o 'f[0-9][0-9]\.ans' | sort -u | wc -l)
[ "$names" = 45 ] && pass "the page shows all 45 names" || fail "the page shows $names names, not 45"

# key, then the place (screen column, row) of the highlight after it
for step in "- 3 2" "Down 3 3" "Right 18 3" "Right 33 3" "Up 33 2" "Left 18 2" "Up 3 21" "Down 18 2" \
  "End 33 6" "Home 3 2"; do
  read -r key column row <<<"$step"
  [ "$key" = - ] || tmux_ send-keys -t picker "$key"
  what="${key/-/at start}"
  if [ "$row" -le 4 ] && [ "$column" -le 33 ]; then
    # shellcheck disable=SC2046
    if wait_for 5 looks_like picker $(place_specs "$column" "$row"); then
      pass "picker $what: the highlight is on column $column, row $row"
    else
      fail "picker $what: the highlight is not on column $column, row $row alone:"
      # shellcheck disable=SC2046
      why_not picker $(place_specs "$column" "$row")
    fi
  elif wait_for 5 looks_like picker "$row" "$column" $((column + 6)) 11 0 -; then
    pass "picker $what: the highlight is on column $column, row $row"
  else
    fail "picker $what: no highlight at column $column, row $row:"
    why_not picker "$row" "$column" $((column + 6)) 11 0 -
  fi
done
tmux_ send-keys -t picker Escape
if wait_for 5 row_has picker 7 "Change Directory" && wait_for 5 looks_like picker 9 28 55 11 1 «»; then
  pass "Esc leaves the picker for the menu, on Display Ansi"
else
  fail "Esc in the picker does not return to the menu on item 3:"
  show_pane picker
fi
