# Execute VGA as a user meets it: "1" lists the *.exe files, a picked one
# runs on the terminal (its output shows, it reads what is typed, and the
# list comes back on its entry); files that cannot run show their code and
# wait for Enter; a child that leaves the alternate screen and mouse
# reporting on, one that prints 50 MB, and a name with spaces and UTF-8
# leave a clean list behind; no child outlives the program. Answers the
# terminal sends to a child that has ended never act in the program, and no
# form of screen switch a child sends costs the pane its earlier lines.

progs="$work/progs"
mkdir -p "$progs"
pids="$work/child-pids"
: > "$pids"
mkdir -p "$work/ran"
# script NAME BODY: an executable shell script of the test's own, which
# notes its pid when it starts and its name in $work/ran when it is done.
script() {
  printf '#!/bin/sh\necho $$ >> "%s"\n%s\n: > "%s"\n' "$pids" "$2" "$work/ran/$1" > "$progs/$1"
  chmod +x "$progs/$1"
}
ran() { [ -e "$work/ran/$1" ]; }
# back_after NAME: the child has run to its end and the list is back on it.
back_after() { wait_for "${2:-10}" ran "$1" && wait_for 5 highlighted_in_list exe "$1"; }
script talk.exe 'echo "child says hello"
printf "your name? "
read -r line
echo "child read [$line]"
echo "$line" > "'"$work"'/talk-read"
sleep 1'
script "tab über.exe" 'echo "the named child ran"; sleep 0.3'
script modes.exe 'printf "\033[?1049h\033[?1000h\033[?1002h\033[?1006h\033[?1h\033=\033[5;10r\033[1;31mleft on\n"; sleep 0.3'
script quick.exe 'true'
script stops.exe 'kill -STOP $$; echo "continued after its stop"; sleep 0.3'
script letgo.exe 'exec </dev/null >/dev/null 2>&1; sleep 300'
script flood.exe 'yes "a line of the flood that goes on and on" | head -c 50000000; echo "flood over"'
printf '#!/bin/sh\necho never\n' > "$progs/locked.exe"
chmod 644 "$progs/locked.exe"
printf 'MZ\220\000\003\000\000\000\004\000' > "$progs/dos.exe"
chmod +x "$progs/dos.exe"
mkdir "$progs/x.exe"
ln -s "$progs/nowhere" "$progs/y.exe"
ln -s "$progs/nowhere" "$progs/y.com"

# pick NAME: Home, then Down to the row of NAME in the list, then Enter.
pick() {
  local row
  row=$(picker_row_of exe "$1")
  [ -n "$row" ] || { fail "\"$1\" is not in the list"; show_pane exe; return 1; }
  tmux_ send-keys -t exe Home
  for _ in $(seq 3 "$row"); do tmux_ send-keys -t exe Down; done
  wait_for 5 highlighted_in_list exe "$1" || { fail "the highlight does not reach \"$1\""; return 1; }
  tmux_ send-keys -t exe Enter
}
mouse_flags() { tmux_ display-message -p -t exe '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}'; }

start exe 80 25 "$progs"
wait_for 10 row_has exe 7 "Change Directory" || { fail "no menu; the pane shows:"; show_pane exe; }
tmux_ send-keys -t exe F4
if wait_for 5 row_has exe 8 "DISPLAY VGA"; then
  pass "F4 opens the Execute dialog"
else
  fail "F4 does not open the Execute dialog; the pane shows:"
  show_pane exe
fi
tmux_ send-keys -t exe 1
if wait_for 5 pane_has exe "Select a File"; then
  if pane_has exe "talk.exe" && pane_lacks exe "x.exe" && pane_lacks exe "y.exe"; then
    pass "\"1\" lists the programs; a directory and a broken link named *.exe are not among them"
  else
    fail "the list of *.exe is not as expected:"
    show_pane exe
  fi
else
  fail "\"1\" does not open the list; the pane shows:"
  show_pane exe
fi

# A script of the test's own runs on the terminal and reads a line.
pick talk.exe
if wait_for 5 pane_has exe "your name?"; then
  pass "the picked program runs and its output shows"
  maps_name "$(cat "$work/exe/pid")" libvterm && pass "libvterm is loaded once a child runs" ||
    fail "a child runs without libvterm in the program's maps"
  tmux_ send-keys -t exe "Ada Lovelace" Enter
  if wait_for 5 pane_has exe "child read [Ada Lovelace]" && [ "$(cat "$work/talk-read")" = "Ada Lovelace" ]; then
    pass "what is typed reaches the program"
  else
    fail "the program did not read the typed line; the pane shows:"
    show_pane exe
  fi
else
  fail "the program's output does not show; the pane shows:"
  show_pane exe
fi
if back_after talk.exe && pane_lacks exe "child says hello"; then
  pass "after the program the list comes back whole, on its entry"
else
  fail "the list does not come back on talk.exe; the pane shows:"
  show_pane exe
fi

# A file without execute permission: 5 after the name, and a wait for Enter.
pick locked.exe
code_shown() { row_has exe "$(picker_row_of exe locked.exe)" "locked.exe$1"; }
if wait_for 5 code_shown 5; then
  pass "a file without execute permission shows 5 after its name"
  sleep 1
  if code_shown 5; then pass "the code waits for Enter"; else fail "the code went away before Enter"; fi
  tmux_ send-keys -t exe Enter
  wait_for 5 eval '! code_shown 5' && wait_for 5 highlighted_in_list exe locked.exe &&
    pass "Enter brings the list back on its entry" || fail "Enter does not bring the list back"
else
  fail "no 5 after locked.exe; the pane shows:"
  show_pane exe
fi
pick dos.exe
if wait_for 5 row_has exe "$(picker_row_of exe dos.exe)" "dos.exe11"; then
  pass "a DOS program, which cannot run here, shows 11"
  tmux_ send-keys -t exe Enter
  wait_for 5 highlighted_in_list exe dos.exe || fail "Enter does not bring the list back after 11"
else
  fail "no 11 after dos.exe; the pane shows:"
  show_pane exe
fi

pick "tab über.exe"
if back_after "tab über.exe"; then
  pass "a name with a space and UTF-8 runs and its entry comes back"
else
  fail "the program named with a space and UTF-8 did not run; the pane shows:"
  show_pane exe
fi

pick quick.exe
if back_after quick.exe; then
  pass "a program that ends at once brings the list back"
else
  fail "the list does not come back after quick.exe; the pane shows:"
  show_pane exe
fi
pick stops.exe
if back_after stops.exe; then
  pass "a program that stops itself is continued and the list comes back"
else
  fail "the program that stopped itself hangs; the pane shows:"
  show_pane exe
fi

# A child that lets go of its terminal and runs on: Ctrl-C ends it.
before=$(wc -l < "$pids")
pick letgo.exe
if wait_for 5 eval '[ "$(wc -l < "$pids")" -gt "$before" ]'; then
  letgo=$(tail -n 1 "$pids")
  sleep 1
  if kill -0 "$letgo" 2>/dev/null; then
    pass "the program waits for a child that let go of its terminal"
  else
    fail "the child that let go of its terminal has ended by itself"
  fi
  tmux_ send-keys -t exe C-c
  if wait_for 5 process_gone "$letgo"; then
    tmux_ send-keys -t exe Up
    wait_for 5 eval '! highlighted_in_list exe letgo.exe' &&
      pass "Ctrl-C ends a child that let go of its terminal, and the list answers again" ||
      fail "the list does not answer after the child that let go of its terminal"
  else
    fail "Ctrl-C does not end the child that let go of its terminal"
    kill -KILL "$letgo" 2>/dev/null
  fi
else
  fail "letgo.exe did not start"
fi

# A child that leaves its screen modes on: the list comes back on the
# program's own screen, with no mouse reporting and no stray colour.
pick modes.exe
if back_after modes.exe && sleep 0.3; then
  flags=$(mouse_flags)
  if [ "$flags" = "0000" ]; then pass "mouse reporting is off after the child"; else fail "mouse flags after the child: $flags"; fi
  if [ "$(tmux_ display-message -p -t exe '#{alternate_on}')" = 1 ] && pane_lacks exe "left on" &&
    pane_has exe "Select a File"; then
    pass "after a child that switched screens the list is drawn whole on the program's screen"
  else
    fail "the screen after the child:"
    show_pane exe
  fi
  if [ "$(tmux_ display-message -p -t exe '#{keypad_cursor_flag}#{keypad_flag}')" = "00" ]; then
    pass "cursor keys and keypad are back in normal mode"
  else
    fail "keypad modes after the child: $(tmux_ display-message -p -t exe '#{keypad_cursor_flag}#{keypad_flag}')"
  fi
  tmux_ send-keys -t exe Up
  wait_for 5 eval '! highlighted_in_list exe modes.exe' && pass "the arrow keys act in the list again" ||
    fail "Up does not move the highlight after the child"
else
  fail "the list does not come back after modes.exe; the pane shows:"
  show_pane exe
fi

# 50 MB as fast as the child can: the relay keeps up.
pick flood.exe
flood_from=$(now_ms)
if back_after flood.exe 120 && pane_lacks exe "a line of the flood"; then
  measure "50 MB through the relay to tmux in $(($(now_ms) - flood_from)) ms"
  pass "after 50 MB of output the list comes back"
else
  fail "the list does not come back after the flood; the pane shows:"
  show_pane exe
fi

# With mouse support on, the program's mouse reporting pauses while a child
# runs, and comes back after it.
start rodent 80 25 "$progs"
mouse_modes() { tmux_ display-message -p -t rodent '#{mouse_any_flag} #{mouse_sgr_flag}'; }
if wait_for 10 row_has rodent 7 "Change Directory"; then
  tmux_ send-keys -t rodent m
  wait_for 5 pane_has rodent "MOUSE SUPPORT" && tmux_ send-keys -t rodent 1
  wait_for 5 row_has rodent 7 "Change Directory" || fail "the mouse dialog does not return to the menu"
  tmux_ send-keys -t rodent F4
  wait_for 5 row_has rodent 8 "DISPLAY VGA" && tmux_ send-keys -t rodent 1
  if wait_for 5 pane_has rodent "Select a File" && wait_for 5 eval '[ "$(mouse_modes)" = "1 1" ]'; then
    row=$(picker_row_of rodent talk.exe)
    tmux_ send-keys -t rodent Home
    for _ in $(seq 3 "$row"); do tmux_ send-keys -t rodent Down; done
    wait_for 5 highlighted_in_list rodent talk.exe && tmux_ send-keys -t rodent Enter
    if wait_for 5 pane_has rodent "your name?"; then
      [ "$(mouse_modes)" = "0 0" ] && pass "mouse reporting is off while the child runs" ||
        fail "mouse reporting while the child runs: any, sgr = $(mouse_modes)"
      tmux_ send-keys -t rodent "quiet" Enter
      if wait_for 10 eval '[ "$(mouse_modes)" = "1 1" ]' && wait_for 5 pane_has rodent "Select a File"; then
        pass "mouse reporting is back after the child"
      else
        fail "after the child, mouse any, sgr = $(mouse_modes)"
      fi
    else
      fail "talk.exe does not run with mouse support on; the pane shows:"
      show_pane rodent
    fi
  else
    fail "no list with mouse reporting on; any, sgr = $(mouse_modes)"
    show_pane rodent
  fi
fi
tmux_ send-keys -t rodent Escape
wait_for 5 row_has rodent 7 "Change Directory" && leave_program rodent
check_restored rodent 0 "Y after a child with mouse support on"

# A child that asks the terminal for its cursor position and version and
# ends at once, run from the shell: the answers come when it has gone, and
# the menu it returns to stays as it was (read as keys, they opened the
# file list and the Execute dialog).
mkdir -p "$work/asks"
# Its questions come last, after 2 MB that the relay is still passing on
# when the child has already ended.
printf '%s\n' "yes 'a line before the questions' | head -c 2000000" \
  "printf '\\033[H$(printf '\\033[6n\\033[>q%.0s' $(seq 20))'" > "$work/asks.sh"
# tmux gives its panes its default shell as SHELL.
tmux_ set-option -g default-shell /bin/sh
tmux_ new-session -d -s asks -x 80 -y 25 -c "$progs" -e 'PS1=shell$ ' -e ENV= \
  "$work/pane.sh '$work/asks' '$program'"
if wait_for 10 row_has asks 7 "Change Directory"; then
  tmux_ send-keys -t asks Escape
  wait_for 5 row_has asks 8 "EXIT to DOS" && tmux_ send-keys -t asks S
  if wait_for 5 row_has asks 16 'shell$'; then
    # From the top row, whose report reads as F3.
    tmux_ send-keys -t asks "exec sh '$work/asks.sh'" Enter
    if wait_for 10 row_has asks 7 "Change Directory"; then
      # The highlight (its marks move) stays on its row, and no screen opens.
      highlight_row() { tmux_ capture-pane -p -t asks | grep -n '[«»]' | cut -d: -f1 | head -n 1; }
      wait_for 5 eval '[ -n "$(highlight_row)" ]'
      menu_row=$(highlight_row)
      sleep 1
      if [ -n "$menu_row" ] && [ "$(highlight_row)" = "$menu_row" ] && row_has asks 7 "Change Directory" &&
        pane_lacks asks "Select a File" && pane_lacks asks "DISPLAY VGA"; then
        pass "the terminal's answers to a child that has ended leave the menu as it was"
      else
        fail "the answers to the child acted in the program; the pane shows:"
        show_pane asks
      fi
    else
      fail "exit does not bring the menu back after the asking child; the pane shows:"
      show_pane asks
    fi
  else
    fail "no shell prompt in asks"
    show_pane asks
  fi
  tmux_ send-keys -t asks Escape
  wait_for 5 row_has asks 8 "EXIT to DOS" && tmux_ send-keys -t asks y
  check_restored asks 0 "Y after the asking child"
else
  fail "no menu in asks"
fi

# Children that leave the alternate screen in forms a terminal carries out
# however they are spelt, and one that resets the terminal: at Exit the
# pane's lines from before the program are back.
switchers="$work/switchers"
mkdir -p "$switchers"
long_list=$(printf '1;%.0s' $(seq 40))
n=0
for form in '\033[?01049l' '\033[?1049\bl' "\\033[?${long_list}1049l" '\033[?25;1047l\033[?47l' '\033c' \
  '\302\233?1049l' '\033[?1049s\033[?1049r'; do
  n=$((n + 1))
  printf '#!/bin/sh\nprintf "switch %s"\nprintf '"'%s'"'\necho " done"\nsleep 0.3\n' "$n" "$form" > "$switchers/switch$n.exe"
  chmod +x "$switchers/switch$n.exe"
done
mkdir -p "$work/earlier"
tmux_ new-session -d -s earlier -x 80 -y 25 -c "$switchers" \
  "printf 'EARLIER LINE ONE\\nEARLIER LINE TWO\\n'; exec '$work/pane.sh' '$work/earlier' '$program'"
if wait_for 10 row_has earlier 7 "Change Directory"; then
  tmux_ send-keys -t earlier F4
  wait_for 5 row_has earlier 8 "DISPLAY VGA" && tmux_ send-keys -t earlier 1
  wait_for 5 pane_has earlier "Select a File" || fail "no list of the switching children"
  for i in $(seq "$n"); do
    row=$(picker_row_of earlier "switch$i.exe")
    [ -n "$row" ] || { fail "switch$i.exe is not in the list"; continue; }
    tmux_ send-keys -t earlier Home
    for _ in $(seq 3 "$row"); do tmux_ send-keys -t earlier Down; done
    wait_for 5 highlighted_in_list earlier "switch$i.exe" && tmux_ send-keys -t earlier Enter
    sleep 0.5
    wait_for 5 highlighted_in_list earlier "switch$i.exe" ||
      { fail "the list does not come back after switch$i.exe:"; show_pane earlier; }
  done
  [ "$(tmux_ display-message -p -t earlier '#{alternate_on}')" = 1 ] &&
    pass "after every form of screen switch the program is still on the alternate screen" ||
    fail "a child's screen switch reached the terminal"
  tmux_ send-keys -t earlier Escape
  wait_for 5 row_has earlier 7 "Change Directory" && leave_program earlier
  check_restored earlier 0 "Y after the switching children"
  if pane_has earlier "EARLIER LINE ONE" && pane_has earlier "EARLIER LINE TWO"; then
    pass "the pane's lines from before the program are back after Exit"
  else
    fail "the pane's earlier lines are gone after Exit; the pane shows:"
    show_pane earlier
  fi
else
  fail "no menu in earlier"
fi

tmux_ send-keys -t exe Escape
wait_for 5 row_has exe 7 "Change Directory" || fail "Esc in the list does not bring the menu back"
# The only *.com is a broken link: no program of that kind.
tmux_ send-keys -t exe F4
wait_for 5 row_has exe 8 "DISPLAY VGA" && tmux_ send-keys -t exe 2
if wait_for 5 row_has exe 10 "NO FILES FOUND!!"; then
  pass "\"2\" where the only *.com is a broken link shows NO FILES FOUND"
  wait_for 5 row_has exe 7 "Change Directory" && pass "the menu follows the message" ||
    fail "no menu after the message"
else
  fail "\"2\" does not say that there are no COM programs; the pane shows:"
  show_pane exe
fi
tmux_ send-keys -t exe Escape
wait_for 5 row_has exe 8 "EXIT to DOS" || fail "Esc on the menu does not open the exit dialog"
tmux_ send-keys -t exe Y
check_restored exe 0 "Y in the exit dialog"
left=""
while read -r pid; do
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && left="$left $pid"
done < "$pids"
if [ -z "$left" ] && [ "$(wc -l < "$pids")" -ge 8 ]; then
  pass "the $(wc -l < "$pids") children have all ended"
else
  fail "children still running:$left (of $(wc -l < "$pids"))"
fi
finish
