# Names and files that carry terminal controls: what the pane shows is made
# from the screen's cells, so no byte of them may move the terminal (its
# title, its screen, its mouse modes) or colour the list.

hostile="$work/hostile"
mkdir -p "$hostile"
printf 'red\r\n' > "$hostile/"$'red\e[31mX.ans'
printf 'title\r\n' > "$hostile/"$'title\e]2;NAMED\a.ans'
# A title, a clipboard write, the normal screen, mouse reporting, a reset.
printf '\e]2;HACKED\a\e]52;c;aGk=\a\e[?1049l\e[?1000h\ec\r\n\r\nSAFE-END\r\n' > "$hostile/osc.ans"

start hostile 80 25 "$hostile"
wait_for 10 row_has hostile 7 "Change Directory" || { fail "no menu in the hostile pane:"; show_pane hostile; }
title=$(tmux_ display-message -p -t hostile '#{pane_title}')
terminal_state() { tmux_ display-message -p -t hostile '#{pane_title}|#{alternate_on}|#{mouse_any_flag}'; }
tmux_ send-keys -t hostile F3
if wait_for 5 pane_has hostile "Select a File"; then
  # Esc shows as its CP437 glyph, the arrow left.
  if pane_has hostile "red←[3" && pane_has hostile "title←]"; then
    pass "names with controls are listed with the controls' glyphs"
  else
    fail "names with controls are not listed as glyphs:"
    show_pane hostile
  fi
  look hostile "$work/hostile/look"
  # The names in dark grey on light grey, the first one highlighted.
  wrong=""
  for name in "red←[3" "title←]" osc.ans; do
    at=$(cells find "$work/hostile/look" "$name")
    if [ -z "$at" ]; then wrong="$wrong $name: not found;"; continue; fi
    read -r r c _ _ <<<"$at"
    if [ "$r" = 2 ]; then want="11 0"; else want="8 7"; fi
    # shellcheck disable=SC2086
    report=$(cells expect "$work/hostile/look" "$r" "$c" $((c + ${#name} - 1)) $want -) ||
      wrong="$wrong $name: $report;"
  done
  [ -z "$wrong" ] && pass "the names' controls do not colour the list" || fail "list colours:$wrong"
  [ "$(terminal_state)" = "$title|1|0" ] && pass "the list leaves the pane's title and modes alone" ||
    fail "after the list the pane's title|alternate|mouse is $(terminal_state), not $title|1|0"
  row=$(picker_row_of hostile osc.ans)
  for _ in $(seq 3 "${row:-2}"); do tmux_ send-keys -t hostile Down; done
  wait_for 5 highlighted_in_list hostile osc.ans || fail "osc.ans is not highlighted"
  tmux_ send-keys -t hostile Enter
  if wait_for 5 still_with hostile "SAFE-END"; then
    if [ "$(terminal_state)" = "$title|1|0" ]; then
      pass "a file with title, clipboard, screen and mouse controls leaves the pane as it was"
    else
      fail "after osc.ans the pane's title|alternate|mouse is $(terminal_state), not $title|1|0"
    fi
  else
    fail "osc.ans does not come to its end with SAFE-END; the pane shows:"
    show_pane hostile
  fi
  tmux_ send-keys -t hostile Escape
  wait_for 5 pane_has hostile "Select a File" || fail "Escape at the end of osc.ans does not return to the list"
  tmux_ send-keys -t hostile Escape
else
  fail "F3 does not list the hostile names:"
  show_pane hostile
fi
wait_for 5 row_has hostile 7 "Change Directory" && leave_program hostile
check_restored hostile 0 "Esc on the menu after the hostile files"
