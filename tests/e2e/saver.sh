# The screen saver as a user meets it: the saver time set to one minute in
# its dialog, the file list left alone for a minute, the logo over it, then
# a key that brings the list back cell for cell and moves its highlight.

font="$here/../../src/screens/art/digits.font"
logo_line="▐██████████▌"  # a row of picture 1, the saver logo

# The two minute digits of the timer dialog, read against the program's
# digit font (as the timer's own part does).
timer_digits() {
  look saver "$work/saver/digits" || return 1
  cells text "$work/saver/digits" 19 38 $(seq 10 17) | python3 -c '
import sys
glyphs, digit, in_chars = {}, None, False
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    words = line.split()
    if words[:1] == ["glyph"]:
        digit, in_chars = words[1], False
        glyphs[digit] = []
    elif line == "chars":
        in_chars = digit is not None
    elif line == "colours":
        in_chars = False
    elif in_chars and line[2:3] == "|":
        glyphs[digit].append(line[3:].ljust(9))
rows = [row.rstrip("\n").ljust(20) for row in sys.stdin]
def place(first):
    cells = [row[first:first + 9] for row in rows]
    return next((d for d, g in glyphs.items() if g == cells), "?")
print(place(0) + place(11))
' "$font"
}
digits_are() { [ "$(timer_digits)" = "$1" ]; }
# same_cells LOOK LOOK: the two looks show the same glyph and background in
# every cell, and the same foreground wherever a glyph shows (a blank's
# foreground is invisible, and the terminal may leave it at any colour).
same_cells() {
  python3 - "$here" "$1" "$2" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pane_cells import read_pane, BLANKS
a, b = read_pane(sys.argv[2]), read_pane(sys.argv[3])
def seen(rows):
    return [[(c.glyph, c.colours()[1], None if c.glyph in BLANKS else c.colours()[0]) for c in row] for row in rows]
sys.exit(0 if seen(a) == seen(b) else 1)
PY
}
same_look() { look saver "$work/saver/now" && same_cells "$work/saver/now" "$1"; }
logo_shows() { pane_has saver "$logo_line"; }

start saver 80 25
if ! wait_for 10 row_has saver 7 "Change Directory"; then
  fail "no menu on row 7; the pane shows:"
  show_pane saver
fi

tmux_ send-keys -t saver F10
if wait_for 5 pane_has saver "SCREEN SAVER TIME" && wait_for 5 digits_are 05; then
  for digits in 04 03 02 01; do
    tmux_ send-keys -t saver -
    wait_for 5 digits_are "$digits" || { fail "\"-\" does not show $digits"; show_pane saver; break; }
  done
  digits_are 01 && pass "the saver time shows 01 minute"
  tmux_ send-keys -t saver Enter
else
  fail "F10 does not open the timer at 05 minutes; the pane shows:"
  show_pane saver
fi
wait_for 5 row_has saver 7 "Change Directory" || fail "Enter does not bring the menu back"

# The list with the highlight on its first and on its second name.
tmux_ send-keys -t saver F3
if ! wait_for 5 pane_has saver "Select a File"; then
  fail "F3 does not open the file list; the pane shows:"
  show_pane saver
fi
sleep 0.3
look saver "$work/saver/first"
tmux_ send-keys -t saver Down
wait_for 5 eval '! same_look "$work/saver/first"' || fail "Down does not move the highlight"
sleep 0.3
look saver "$work/saver/second"
tmux_ send-keys -t saver Up
wait_for 5 same_look "$work/saver/first" || fail "Up does not bring the highlight back"

# 1092 idle ticks start the saver, the logo comes 38 ticks later: 62 s.
idle_from=$SECONDS
pid=$(cat "$work/saver/pid" 2>/dev/null)
sleep 5
list_cpu=$(cpu_ticks "$pid")
sleep 11
list_cpu=$(($(cpu_ticks "$pid") - list_cpu))
sleep 34
if logo_shows; then
  fail "the logo shows after $((SECONDS - idle_from)) s, before a minute"
elif same_look "$work/saver/first"; then
  pass "the list is on view after 50 s idle"
else
  fail "the list changed within the minute; the pane shows:"
  show_pane saver
fi
if wait_for 20 logo_shows; then
  measure "the logo shows after $((SECONDS - idle_from)) s idle"
  pass "the saver logo shows after a minute idle in the file list"
  pane_lacks saver "Select a File" && pass "the saver's screen hides the list" ||
    fail "the list still shows beside the logo"
else
  fail "no saver logo after $((SECONDS - idle_from)) s; the pane shows:"
  show_pane saver
fi

# Between its drawings the saver costs no more than the idle list: the
# figures of 11 s each are printed, and only a busy loop (half a second of
# CPU and more) fails.
saver_cpu=$(cpu_ticks "$pid")
sleep 11
saver_cpu=$(($(cpu_ticks "$pid") - saver_cpu))
measure "CPU over 11 s: $list_cpu ticks idle in the list, $saver_cpu ticks with the saver (100 a second)"
if [ -n "$pid" ] && [ "$saver_cpu" -le $((5 * list_cpu + 50)) ]; then
  pass "the saver keeps the CPU near idle"
else
  fail "the saver takes $saver_cpu CPU ticks in 11 s against $list_cpu idle in the list (pid '$pid')"
fi
logo_shows || fail "the logo went away while the saver waited"

# A resize while the saver shows keeps what it saved.
tmux_ resize-window -t saver -x 80 -y 20
sleep 0.5
tmux_ resize-window -t saver -x 80 -y 25
wait_for 5 logo_shows && pass "the logo shows again after a resize" || fail "no logo after the resize"

tmux_ send-keys -t saver Down
if wait_for 5 same_look "$work/saver/second"; then
  pass "Down brings the list back cell for cell, its highlight moved one name down"
else
  fail "after Down the pane is not the list with its second name highlighted; it shows:"
  show_pane saver
fi

tmux_ send-keys -t saver Escape
wait_for 5 row_has saver 7 "Change Directory" || fail "Esc does not leave the list"
leave_program saver
check_restored saver 0 "Esc on the menu"
