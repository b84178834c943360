# The delay meter as the user meets it: F7 opens the meter with its marker
# at 00, Up three times moves it to 03, Enter keeps 3, and the next display
# waits 3 ms before every second character, visibly slower than at 0.

meter_pic="$here/../../src/screens/art/12-delay-meter.pic"

# 1599 characters fill 20 rows but one cell, so nothing scrolls; the marker
# text stands on row 21. 1612 printed characters: 806 waits of the delay.
mkdir -p "$work/pace"
python3 - "$work/pace/pace.ans" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"x" * 1599 + b"\r\nE2E-DELAY-END\x1a")
PY
waits=806

# The marker (a white triangle on the black groove) on ROW of column 26,
# and on no other row of the scale.
marker_on() {  # marker_on NAME ROW
  look "$1" "$work/$1/look" || return 1
  local row=4 text
  # One reading of the column, rows 4 to 24, a line a row.
  while IFS= read -r text; do
    if [ "$row" = "$2" ]; then [ "$text" = "►" ] || return 1; else [ "$text" = " " ] || return 1; fi
    row=$((row + 1))
  done < <(cells text "$work/$1/look" 26 26 $(seq 4 24))
  [ "$row" = 25 ] || return 1
  cells expect "$work/$1/look" "$2" 26 26 15 0 - >/dev/null
}
check_marker() {  # check_marker NAME ROW WHAT
  if wait_for 5 marker_on "$1" "$2"; then pass "$3: the marker stands on row $2 alone"; else
    fail "$3: the marker is not on row $2 alone:"
    show_pane "$1"
  fi
}

# display_ms NAME: opens the list, picks pace.ans and prints the
# milliseconds from Enter to the end of the picture showing; then back to
# the menu.
display_ms() {
  tmux_ send-keys -t "$1" F3
  wait_for 5 highlighted_in_list "$1" pace.ans || { echo "no list with pace.ans"; return 1; }
  local began ended_at="" deadline=$((SECONDS + 30 * patience))
  began=$(now_ms)
  tmux_ send-keys -t "$1" Enter
  # Polled more often than the checks poll: the figure at 0 is some ms.
  until [ $SECONDS -ge $deadline ]; do
    if pane_has "$1" "E2E-DELAY-END"; then
      ended_at=$(now_ms)
      break
    fi
    sleep 0.005
  done
  [ -n "$ended_at" ] || { echo "pace.ans is not shown whole within 30 s"; return 1; }
  echo $((ended_at - began))
  # The finished picture is held until a key; then the list, and the menu.
  tmux_ send-keys -t "$1" Space
  wait_for 5 pane_has "$1" "Select a File" && tmux_ send-keys -t "$1" Escape
  wait_for 5 row_has "$1" 7 "Change Directory"
}

start pace 80 25 "$work/pace"
wait_for 10 row_has pace 7 "Change Directory" || { fail "no menu in the pane:"; show_pane pace; }

if at_zero=$(display_ms pace); then pass "pace.ans is shown at delay 0"; else fail "at delay 0: $at_zero"; at_zero=""; fi

tmux_ send-keys -t pace F7
if wait_for 5 pane_has pace "METER(ms)"; then
  look pace "$work/pace/meter"
  if report=$(cells picture "$meter_pic" "$work/pace/meter" 26 4 26 24); then
    pass "F7 shows the delay meter (picture 12 around the scale's groove)"
  else
    fail "F7 does not show picture 12: $report"
  fi
  check_marker pace 24 "at delay 0"
  for _ in 1 2 3; do tmux_ send-keys -t pace Up; done
  check_marker pace 21 "after Up three times"
  tmux_ send-keys -t pace Enter
  if wait_for 5 row_has pace 7 "Change Directory"; then pass "Enter on the meter returns to the menu"; else
    fail "Enter on the meter does not return to the menu:"
    show_pane pace
  fi
else
  fail "F7 does not open the delay meter:"
  show_pane pace
fi

if at_three=$(display_ms pace); then pass "pace.ans is shown at delay 3"; else fail "at delay 3: $at_three"; at_three=""; fi
if [ -n "$at_zero" ] && [ -n "$at_three" ]; then
  measure "$((waits * 2)) printed characters are shown in $at_zero ms at delay 0 and in $at_three ms at delay 3 ($waits waits of 3 ms: $((waits * 3)) ms)"
  # Half the waits' time as the margin: the waits themselves never run short.
  if [ $((at_three - at_zero)) -ge $((waits * 3 / 2)) ]; then
    pass "at delay 3 the display takes $((at_three - at_zero)) ms longer than at 0"
  else
    fail "at delay 3 the display takes only $((at_three - at_zero)) ms longer than at 0 (at least $((waits * 3 / 2)) expected)"
  fi
fi

# The meter opens again on the stored value; Esc leaves it as it is.
tmux_ send-keys -t pace F7
if wait_for 5 pane_has pace "METER(ms)"; then
  check_marker pace 21 "the meter opened again"
  tmux_ send-keys -t pace Escape
  wait_for 5 row_has pace 7 "Change Directory" || fail "Esc on the meter does not return to the menu"
else
  fail "F7 does not open the delay meter again:"
  show_pane pace
fi
leave_program pace
check_restored pace 0 "Esc on the menu after the delay meter"
