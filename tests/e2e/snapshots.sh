# Snapshots never replace a file: two copies of the program snapshotting in
# one directory at once keep both pictures, and a capture left by an
# earlier run survives a new run's first snapshot.

snapshots="$work/snapshots"
mkdir -p "$snapshots/together" "$snapshots/earlier"
cp "$art/welcome.ans" "$art/skyline.ans" "$snapshots/together/"
cp "$art/welcome.ans" "$snapshots/earlier/"
printf 'a capture of an earlier run' > "$snapshots/earlier/file0.cap"

# show_to_end NAME FILE LAST-TEXT: picks FILE in the pane's list and waits
# for the held end of its picture, which shows LAST-TEXT; then looks at it
# over both halves of the blink.
show_to_end() {
  local row i
  tmux_ send-keys -t "$1" F3
  wait_for 5 pane_has "$1" "Select a File" || { fail "$1: F3 does not open the file list"; return 1; }
  row=$(picker_row_of "$1" "$2")
  [ -n "$row" ] || { fail "$1: $2 is not in the list:"; show_pane "$1"; return 1; }
  for _ in $(seq 3 "$row"); do tmux_ send-keys -t "$1" Down; done
  wait_for 5 highlighted_in_list "$1" "$2" || { fail "$1: $2 is not highlighted:"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" Enter
  wait_for 10 still_with "$1" "$3" || { fail "$1: $2 does not come to a still end:"; show_pane "$1"; return 1; }
  for i in 1 2 3 4 5 6 7 8; do
    look "$1" "$work/$1/end$i"
    sleep 0.1
  done
}
# shows CAPTURE NAME: the capture holds the cells that pane NAME showed.
shows() { [ -f "$1" ] && cells compare "$1" "$work/$2/end"? >/dev/null; }

start snapA 80 25 "$snapshots/together"
start snapB 80 25 "$snapshots/together"
for pane in snapA snapB; do
  wait_for 10 row_has "$pane" 7 "Change Directory" || { fail "no menu in pane $pane:"; show_pane "$pane"; }
done
if show_to_end snapA welcome.ans "press any key" && show_to_end snapB skyline.ans "SKYLINE"; then
  # Both copies began the run at file0.cap; "s" reaches them together.
  tmux_ send-keys -t snapA s
  tmux_ send-keys -t snapB s
  both_written() { [ -s "$snapshots/together/file0.cap" ] && [ -s "$snapshots/together/file1.cap" ]; }
  if wait_for 5 both_written && wait_for 5 pane_has snapA "Select a File" && wait_for 5 pane_has snapB "Select a File"; then
    pass "two copies snapshotting in one directory write file0.cap and file1.cap"
  else
    fail "two copies snapshotting in one directory leave: $(cd "$snapshots/together" && ls -A | tr '\n' ' ')"
  fi
  f0="$snapshots/together/file0.cap" f1="$snapshots/together/file1.cap"
  if { shows "$f0" snapA && shows "$f1" snapB; } || { shows "$f0" snapB && shows "$f1" snapA; }; then
    pass "file0.cap and file1.cap hold the two copies' pictures, one each"
  else
    fail "file0.cap and file1.cap do not hold the two pictures, one each"
  fi
  left=$(cd "$snapshots/together" && ls -A | tr '\n' ' ')
  [ "$left" = "file0.cap file1.cap skyline.ans welcome.ans " ] && pass "no other file is left beside them" ||
    fail "the directory holds: $left"
fi
# back_to_menu NAME: Esc until the main menu shows (from a picture, a list).
back_to_menu() {
  local i
  for i in 1 2 3; do
    row_has "$1" 7 "Change Directory" && return 0
    tmux_ send-keys -t "$1" Escape
    wait_for 3 row_has "$1" 7 "Change Directory" && return 0
  done
  return 1
}
for pane in snapA snapB; do
  back_to_menu "$pane" && leave_program "$pane"
  check_restored "$pane" 0 "Esc on the menu after the snapshot in $pane"
done

start snapEarlier 80 25 "$snapshots/earlier"
wait_for 10 row_has snapEarlier 7 "Change Directory" || { fail "no menu in pane snapEarlier:"; show_pane snapEarlier; }
if show_to_end snapEarlier welcome.ans "press any key"; then
  tmux_ send-keys -t snapEarlier s
  if wait_for 5 test -s "$snapshots/earlier/file1.cap" && shows "$snapshots/earlier/file1.cap" snapEarlier; then
    pass "the first snapshot of a run beside an earlier file0.cap is written as file1.cap"
  else
    fail "the first snapshot beside an earlier file0.cap leaves: $(cd "$snapshots/earlier" && ls -A | tr '\n' ' ')"
  fi
  if [ "$(cat "$snapshots/earlier/file0.cap")" = "a capture of an earlier run" ]; then
    pass "the earlier run's file0.cap is untouched"
  else
    fail "the earlier run's file0.cap was replaced ($(wc -c < "$snapshots/earlier/file0.cap") bytes)"
  fi
fi
wait_for 5 pane_has snapEarlier "Select a File"
back_to_menu snapEarlier && leave_program snapEarlier
check_restored snapEarlier 0 "Esc on the menu after the snapshot beside an earlier capture"
