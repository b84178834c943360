# The mouse as a quick hand and a moving pointer meet it: with support on,
# the pane reports every move of the mouse; a click whose press and release
# come in one write (as touchpads, xdotool and tmux send them) still opens
# the list; the pointer follows a move with no button down, and a move over
# an item chooses nothing; a flood of moves leaves the program as small and
# as idle as before.

clicks_dir="$work/clicks/art"
mkdir -p "$clicks_dir"
cp "$art"/welcome.ans "$clicks_dir"/

clicks_modes() { tmux_ display-message -p -t "$1" '#{mouse_all_flag} #{mouse_sgr_flag}'; }
clicks_modes_are() { [ "$(clicks_modes "$1")" = "$2" ]; }
clicks_menu_on() {  # clicks_menu_on NAME ITEM: the menu shows, highlight on ITEM
  row_has "$1" 7 "Change Directory" && looks_like "$1" $(($2 + 6)) 28 55 11 1 «»
}
clicks_rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

start clicks_fast 80 25 "$clicks_dir"
wait_for 10 row_has clicks_fast 7 "Change Directory" || { fail "no menu in the clicks pane:"; show_pane clicks_fast; }
tmux_ send-keys -t clicks_fast m
wait_for 5 pane_has clicks_fast "MOUSE SUPPORT" || fail '"m" does not open the mouse dialog in the clicks pane'
tmux_ send-keys -t clicks_fast 1
wait_for 5 clicks_menu_on clicks_fast 12 || { fail "no menu after \"1\" in the clicks pane:"; show_pane clicks_fast; }
if wait_for 5 clicks_modes_are clicks_fast "1 1"; then
  pass "with support on the pane reports every move of the mouse, in SGR form"
else
  fail "with support on, tmux has mouse all, sgr = $(clicks_modes clicks_fast), not 1 1"
fi

# A move with no button down, onto "Execute VGA" (row 10, black on cyan):
# the pointer leaves the top left and shows there, inverted (light grey on
# red), and the menu waits on.
wait_for 5 looks_like clicks_fast 1 1 1 0 6 - || fail "no pointer at the top left of the clicks pane"
tmux_ send-keys -t clicks_fast -l $'\e[<35;40;10M'
if wait_for 5 looks_like clicks_fast 10 40 40 7 4 - && ! looks_like clicks_fast 1 1 1 0 6 -; then
  pass "the pointer follows a move with no button down"
else
  fail "after a move with no button to column 40, row 10 the pointer is not there alone:"
  why_not clicks_fast 10 40 40 7 4 -
fi
sleep 0.3
if clicks_menu_on clicks_fast 12 && pane_lacks clicks_fast "Select a File"; then
  pass "a move over an item chooses nothing"
else
  fail "a move with no button over Execute VGA left the pane showing:"
  show_pane clicks_fast
fi

# Press and release of a click on Display Ansi in one write.
tmux_ send-keys -t clicks_fast -l $'\e[<0;30;9M\e[<0;30;9m'
if wait_for 5 pane_has clicks_fast "Select a File"; then
  pass "a quick click, press and release in one write, opens the file list"
else
  fail "a click on Display Ansi with press and release in one write does not open the list; the pane shows:"
  show_pane clicks_fast
fi
tmux_ send-keys -t clicks_fast Escape
wait_for 5 clicks_menu_on clicks_fast 3 || { fail "Esc in the list does not return to the menu:"; show_pane clicks_fast; }

# A flood of moves: 20 000 reports in one paste, all over the screen, the
# last one on "Change File Mask" (row 8).
if wait_for 5 test -s "$work/clicks_fast/pid"; then
  pid=$(cat "$work/clicks_fast/pid")
  python3 - "$work/clicks/flood" <<'PY'
import sys
reports = [f"\x1b[<35;{1 + i % 80};{1 + i % 25}M" for i in range(19999)]
reports.append("\x1b[<35;45;8M")
open(sys.argv[1], "w").write("".join(reports))
PY
  rss_before=$(clicks_rss_kb "$pid")
  cpu_before=$(cpu_ticks "$pid")
  began=$(now_ms)
  tmux_ load-buffer -b flood "$work/clicks/flood"
  tmux_ paste-buffer -d -b flood -t clicks_fast
  if wait_for 10 looks_like clicks_fast 8 45 45 7 4 -; then
    took=$(($(now_ms) - began))
    pass "after a flood of moves the pointer is where the last one put it"
  else
    took=""
    fail "after a flood of moves ending on column 45, row 8 the pointer is not there:"
    why_not clicks_fast 8 45 45 7 4 -
  fi
  hz=$(getconf CLK_TCK)
  cpu_flood=$(($(cpu_ticks "$pid") - cpu_before))
  rss_after=$(clicks_rss_kb "$pid")
  measure "20 000 mouse moves (about 240 kB) in one paste: ${took:-?} ms until the pointer showed at the last, $cpu_flood CPU ticks at $hz Hz, resident memory $rss_before kB before, $rss_after kB after"
  if [ -n "$rss_before" ] && [ -n "$rss_after" ] && [ $((rss_after - rss_before)) -lt 2048 ]; then
    pass "a flood of moves does not make the program grow"
  else
    fail "a flood of moves took resident memory from $rss_before kB to $rss_after kB"
  fi
  # Once the moves are read, the menu waits as it did: about no CPU.
  cpu_idle=$(cpu_ticks "$pid")
  sleep 2
  cpu_idle=$(($(cpu_ticks "$pid") - cpu_idle))
  measure "CPU in the 2 s after the flood: $cpu_idle ticks at $hz Hz"
  if [ $((cpu_idle * 100)) -le $((hz * 2 * 5)) ]; then
    pass "after a flood of moves the program is idle again"
  else
    fail "after a flood of moves the program spent $cpu_idle ticks at $hz Hz in 2 s"
  fi
fi
if clicks_menu_on clicks_fast 3; then
  pass "the flood of moves chose nothing"
else
  fail "after the flood of moves the pane shows:"
  show_pane clicks_fast
fi
leave_program clicks_fast
check_restored clicks_fast 0 "Esc on the menu after quick clicks and moves"
