# The screen saver timer as a user meets it: F10 opens it on the start time
# of five minutes in the large digits, "+" shows one minute more, Esc puts
# the time at entry back, Enter keeps the time shown, and each time the menu
# comes back with the item highlighted.

font="$here/../../src/screens/art/digits.font"
timer_picture="$here/../../src/screens/art/05-saver-timer.pic"

# shown_minutes NAME: the two digits that the pane shows in the minute places
# (columns 19-27 and 30-38 of rows 10-17), read against the glyphs of the
# program's own digit font; "?" for a place that shows no digit of it.
shown_minutes() {
  look "$1" "$work/$1/look" || return 1
  cells text "$work/$1/look" 19 38 $(seq 10 17) | python3 -c '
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
minutes_are() { [ "$(shown_minutes "$1")" = "$2" ]; }

# check_minutes NAME DIGITS WHAT
check_minutes() {
  if wait_for 5 minutes_are "$1" "$2"; then
    pass "$3: the timer shows $2 minutes"
  else
    fail "$3: the timer shows '$(shown_minutes "$1")', not $2; the pane shows:"
    show_pane "$1"
  fi
}

# The menu is back with item 10 highlighted (light cyan on blue, its arrow
# cells any colour) and item 9 not.
menu_on_item_10() {
  looks_like "$1" 16 28 55 11 1 «» 15 28 55 0 3 - && row_has "$1" 16 "Screen Saver Timer"
}
check_menu_back() {  # check_menu_back NAME WHAT
  if wait_for 5 menu_on_item_10 "$1"; then
    pass "$2: back on the menu with Screen Saver Timer highlighted"
  else
    fail "$2: the menu is not back on item 10; the pane shows:"
    show_pane "$1"
  fi
}

open_timer() {  # open_timer NAME WHAT
  tmux_ send-keys -t "$1" F10
  if ! wait_for 5 pane_has "$1" "SCREEN SAVER TIME"; then
    fail "$2: F10 does not open the timer; the pane shows:"
    show_pane "$1"
    return 1
  fi
}

start saver 80 25
if ! wait_for 10 row_has saver 7 "Change Directory"; then
  fail "no menu on row 7; the pane shows:"
  show_pane saver
fi

if open_timer saver "at start"; then
  check_minutes saver 05 "at start"
  look saver "$work/saver/look"
  if report=$(cells picture "$timer_picture" "$work/saver/look" 19 10 38 17); then
    pass "the timer screen is picture 5 around the minute digits"
  else
    fail "the timer screen is not picture 5: $report"
  fi
  tmux_ send-keys -t saver +
  check_minutes saver 06 '"+"'
  tmux_ send-keys -t saver +
  check_minutes saver 07 'a second "+"'
  tmux_ send-keys -t saver Escape
  check_menu_back saver "Esc"
fi

if open_timer saver "after Esc"; then
  check_minutes saver 05 "after Esc, the time at entry"
  tmux_ send-keys -t saver +
  check_minutes saver 06 '"+"'
  tmux_ send-keys -t saver Enter
  check_menu_back saver "Enter"
fi

if open_timer saver "after Enter"; then
  check_minutes saver 06 "after Enter, the time kept"
  # Alt+X gives the code of "-" as its scan code.
  tmux_ send-keys -t saver M-x
  check_minutes saver 05 "Alt+X"
  tmux_ send-keys -t saver Escape
  check_menu_back saver "Esc after Alt+X"
fi

if open_timer saver "after Esc again"; then
  check_minutes saver 06 "after Esc again, the time kept by Enter"
  tmux_ send-keys -t saver Escape
  check_menu_back saver "Esc at once"
fi

leave_program saver
check_restored saver 0 "Esc on the menu"
