# The screen saver over the shell: with the saver time at one minute, the
# logo comes after a minute without keys, also while the shell has just
# printed a screenful; a key brings back the shell's screen cell for cell
# and reaches the shell. Output that the shell's command writes while the
# logo shows, 50 MB of it, is held back and shows when a key comes. Over a
# shell that set a scroll region and origin mode the logo shows whole, and
# the key gives the shell its region back.

export SHELL=/bin/sh
export PS1='shell$ '
unset ENV
logo_line="▐██████████▌"  # a row of picture 1, the saver logo

logo_shows() { pane_has "$1" "$logo_line"; }
# The pane's rows from its first to its last that shows anything.
shown_rows() {
  tmux_ capture-pane -p -t "$1" |
    awk '{ line[NR] = $0 } NF { if (!first) first = NR; last = NR } END { for (i = first; i <= last; i++) print line[i] }'
}
# same_cells_but LOOK LOOK COLUMN ROW GLYPH: the looks show the same glyph
# and background in every cell and the same foreground wherever a glyph
# shows, except the cell at COLUMN, ROW (1-based), which shows GLYPH in the
# second ("-" for no exception).
same_cells_but() {
  python3 - "$here" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pane_cells import read_pane, BLANKS
a, b = read_pane(sys.argv[2]), read_pane(sys.argv[3])
column, row, glyph = sys.argv[4], sys.argv[5], sys.argv[6]
def seen(c):
    return (c.glyph, c.colours()[1], None if c.glyph in BLANKS else c.colours()[0])
bad = []
for r, (ra, rb) in enumerate(zip(a, b), 1):
    for k, (ca, cb) in enumerate(zip(ra, rb), 1):
        if column != "-" and (k, r) == (int(column), int(row)):
            if cb.glyph != glyph:
                bad.append("%d,%d: %r where the key's echo %r belongs" % (k, r, cb.glyph, glyph))
        elif seen(ca) != seen(cb):
            bad.append("%d,%d: %r against %r" % (k, r, seen(ca), seen(cb)))
if len(a) != len(b):
    bad.append("%d rows against %d" % (len(a), len(b)))
for line in bad[:10]:
    print(line)
sys.exit(1 if bad else 0)
PY
}
# saver_at_one_minute NAME: F10, four times "-", Enter.
saver_at_one_minute() {
  wait_for 10 row_has "$1" 7 "Change Directory" || { fail "no menu in $1"; return 1; }
  tmux_ send-keys -t "$1" F10
  wait_for 5 pane_has "$1" "SCREEN SAVER TIME" || { fail "F10 does not open the timer in $1"; return 1; }
  for _ in 1 2 3 4; do
    tmux_ send-keys -t "$1" -
    sleep 0.4
  done
  tmux_ send-keys -t "$1" Enter
  wait_for 5 row_has "$1" 7 "Change Directory" || { fail "Enter does not bring the menu back in $1"; return 1; }
}
open_shell() {
  tmux_ send-keys -t "$1" Escape
  wait_for 5 row_has "$1" 8 "EXIT to DOS" || { fail "Esc does not open the exit dialog in $1"; return 1; }
  tmux_ send-keys -t "$1" S
  wait_for 5 row_has "$1" 16 'shell$' || { fail "no shell prompt in $1:"; show_pane "$1"; return 1; }
}

start exact 80 25
start held 80 25
start region 80 25
ready=""
saver_at_one_minute exact && open_shell exact && saver_at_one_minute held && open_shell held &&
  saver_at_one_minute region && open_shell region && ready=1

if [ -n "$ready" ]; then
  # A screenful, in colour, scrolling the shell's screen.
  tmux_ send-keys -t exact "printf '\\033[1;33mbright\\033[0m \\033[44mon blue\\033[0m\\n'; seq 1 40" Enter
  tmux_ send-keys -t held "sleep 68; yes 'a line of the flood' | head -c 50000000; echo LAST-LINE; : > '$work/held/done'" Enter
  tmux_ send-keys -t region "printf '\\033[15;25r\\033[?6h'; echo region set" Enter
  idle_from=$SECONDS
  wait_for 5 row_has exact 24 40 || fail "the screenful did not come; the pane shows:"
  sleep 0.5
  look exact "$work/exact/before"
  cursor=$(tmux_ display-message -p -t exact '#{cursor_x} #{cursor_y}')

  sleep 50
  if logo_shows exact || logo_shows held; then
    fail "the logo shows after $((SECONDS - idle_from)) s, before a minute"
  else
    pass "the shell is on view after 50 s without keys"
  fi
  if wait_for 30 logo_shows exact; then
    measure "the logo shows over the shell after $((SECONDS - idle_from)) s without keys"
    pass "the saver logo shows over the shell after a minute"
    pane_lacks exact "bright" && pass "the saver's screen hides the shell's" || fail "the shell's text shows beside the logo"
  else
    fail "no logo over the shell after $((SECONDS - idle_from)) s; the pane shows:"
    show_pane exact
  fi

  # Over the shell with its scroll region and origin mode, the same logo,
  # every row of it.
  if wait_for 30 logo_shows region && wait_for 10 eval '[ "$(shown_rows region)" = "$(shown_rows exact)" ]'; then
    pass "over a shell with a scroll region and origin mode the logo shows whole"
  else
    fail "the logo over the shell with a scroll region is not the whole logo:"
    show_pane region
  fi
  tmux_ send-keys -t region C-u
  if wait_for 5 eval '! logo_shows region'; then
    tmux_ send-keys -t region "seq 1 30" Enter
    if wait_for 5 pane_has region "30" && row_has region 8 "EXIT to DOS"; then
      pass "after the key the shell's scroll region is its own again: 30 lines scroll below row 14 only"
    else
      fail "the shell's scroll region did not come back with its screen:"
      show_pane region
    fi
  else
    fail "a key does not end the saver over the shell with a scroll region"
  fi

  # The key that ends the saver reaches the shell, which echoes it at its
  # cursor; everything else is the screen from before, cell for cell.
  tmux_ send-keys -t exact x
  set -- $cursor
  report=""
  if wait_for 5 eval '! logo_shows exact' && sleep 0.3 && look exact "$work/exact/after" &&
    report=$(same_cells_but "$work/exact/before" "$work/exact/after" $(($1 + 1)) $(($2 + 1)) x); then
    pass "a key brings back the shell's screen cell for cell, and the shell echoes it at its cursor"
  else
    fail "after the key the shell's screen is not the one from before the saver:"
    echo "$report" | sed 's/^/     | /'
    show_pane exact
  fi
  tmux_ send-keys -t exact BSpace
  if wait_for 5 eval 'look exact "$work/exact/erased" && same_cells_but "$work/exact/before" "$work/exact/erased" - - - >/dev/null'; then
    pass "the shell takes the next key as well: Backspace leaves the screen as before the saver"
  else
    fail "after Backspace the screen differs:"
    same_cells_but "$work/exact/before" "$work/exact/erased" - - - | sed 's/^/     | /'
  fi

  # Held back while the logo shows: the flood and the line after it.
  if wait_for 90 test -e "$work/held/done"; then
    measure "the held-back flood was over $((SECONDS - idle_from)) s after the last key"
    if logo_shows held && pane_lacks held "a line of the flood" && pane_lacks held "LAST-LINE"; then
      pass "50 MB written while the logo shows are held back"
    else
      fail "output written while the logo shows reached the terminal:"
      show_pane held
    fi
    tmux_ send-keys -t held Enter
    if wait_for 5 pane_has held "LAST-LINE" && ! logo_shows held; then
      last=$(tmux_ capture-pane -p -t held | grep -nF "LAST-LINE" | cut -d: -f1)
      if [ "$(pane_row held $((last - 1)))" = "a line of the flood" ] && row_has held $((last + 1)) 'shell$'; then
        pass "a key shows the shell's screen as it stands after the held-back output"
      else
        fail "the screen after the held-back output:"
        show_pane held
      fi
    else
      fail "a key does not bring the shell's screen back with the held-back output; the pane shows:"
      show_pane held
    fi
  else
    fail "the flood did not end; the pane shows:"
    show_pane held
  fi

  for pane in exact held region; do
    tmux_ send-keys -t "$pane" C-u exit Enter
    wait_for 5 row_has "$pane" 7 "Change Directory" || { fail "exit does not bring the menu back in $pane"; show_pane "$pane"; }
    tmux_ send-keys -t "$pane" Escape
    wait_for 5 row_has "$pane" 8 "EXIT to DOS" && tmux_ send-keys -t "$pane" y
    check_restored "$pane" 0 "Y after the shell with the saver"
  done
fi
finish
