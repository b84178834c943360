# The exit dialog's Shell as a user meets it: "EXIT to Return" at column
# 35 of row 15, the user's shell below it on the terminal's own size, its
# input and output, Ctrl-C and Ctrl-Z for the shell's own jobs, a resize
# passed on, "exit" and "EXIT" back to the menu; the music goes on
# meanwhile (when the build has a module player). Signals to the program
# while a child runs end the child's session and leave the terminal clean.
# Y ends with 0.

export SHELL=/bin/sh
export PS1='shell$ '
unset ENV
# The audio output goes to a file, so that the music can be heard.
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/audio.raw"

tty_sane() {  # tty_sane NAME HOW
  local settings
  settings=$(stty -a -F "$(tmux_ display-message -p -t "$1" '#{pane_tty}')" 2>/dev/null)
  if grep -qE '(^|[ ;])icanon([ ;]|$)' <<<"$settings" && grep -qE '(^|[ ;])echo([ ;]|$)' <<<"$settings"; then
    pass "$2 leaves the tty with icanon and echo"
  else
    fail "$2 leaves the tty raw"
  fi
}
# open_shell NAME: Esc on the menu, then S in the exit dialog.
open_shell() {
  wait_for 10 row_has "$1" 7 "Change Directory" || { fail "no menu in $1:"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" Escape
  wait_for 5 row_has "$1" 8 "EXIT to DOS" || { fail "Esc does not open the exit dialog in $1"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" S
  wait_for 5 row_has "$1" 16 "shell\$" || { fail "no shell prompt on row 16 in $1:"; show_pane "$1"; return 1; }
}
# command_pids COMMAND...: the processes running exactly that command line
# (read from /proc, so that no process tools are needed).
command_pids() {
  local file want="$*"
  for file in /proc/[0-9]*/cmdline; do
    [ "$(tr '\0' ' ' 2>/dev/null < "$file")" = "$want " ] && { file=${file#/proc/}; echo "${file%/cmdline}"; }
  done
}
command_gone() { [ -z "$(command_pids "$@")" ]; }
last_row_with() {  # last_row_with NAME TEXT: the last pane row that holds TEXT
  tmux_ capture-pane -p -t "$1" | grep -nF -- "$2" | tail -n 1 | cut -d: -f1
}
# Audio bytes written while it waits SECONDS; true when some are not silence.
heard_within() {
  local from to
  from=$(stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0)
  sleep "$1"
  to=$(stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0)
  [ "$to" -gt "$from" ] && tail -c +"$((from + 1))" "$SDL_DISKAUDIOFILE" | head -c "$((to - from))" |
    python3 -c 'import sys; sys.exit(0 if any(sys.stdin.buffer.read()) else 1)'
}

start shell 80 25

# With a module player in the build, a module plays first.
module=$(ls "$here"/../../samples/*.mod 2>/dev/null | head -n 1)
playing=""
wait_for 10 row_has shell 7 "Change Directory" || { fail "no menu; the pane shows:"; show_pane shell; }
if [ -z "$module" ]; then
  echo "skip the music in the shell: samples/ holds no module yet, so this build plays none"
else
  cp "$module" "$art"/
  tmux_ send-keys -t shell F6
  if wait_for 3 pane_has shell "[P]lay"; then
    tmux_ send-keys -t shell P
    wait_for 5 pane_has shell "Select a File" && tmux_ send-keys -t shell Enter
    wait_for 5 pane_has shell "Select an output device" && tmux_ send-keys -t shell h
    sleep 0.3
    tmux_ send-keys -t shell Enter
    sleep 0.3
    tmux_ send-keys -t shell Enter
    if wait_for 5 row_has shell 7 "Change Directory" && heard_within 1; then
      playing=1
    else
      fail "the module does not play before the shell; the pane shows:"
      show_pane shell
    fi
  else
    echo "skip the music in the shell: F6 opens no Play/Stop dialog, this build has no module player"
  fi
fi

if open_shell shell; then
  if [ "$(pane_row shell 15 | cut -c35-48)" = "EXIT to Return" ]; then
    pass "\"EXIT to Return\" stands at column 35 of row 15"
  else
    fail "row 15 reads '$(pane_row shell 15)'"
  fi
  if [ "$(pane_row shell 16 | cut -c1-6)" = 'shell$' ]; then
    pass "the shell's prompt starts at column 1 of row 16"
  else
    fail "row 16 reads '$(pane_row shell 16)'"
  fi
  if [ -n "$playing" ]; then
    heard_within 2 && pass "the module is still heard in the shell" || fail "the module is silent in the shell"
  fi
  tmux_ send-keys -t shell 'echo "relay $((6 * 7))"; stty size; echo "$TERM"' Enter
  if wait_for 5 pane_has shell "relay 42" && wait_for 5 pane_has shell "25 80"; then
    pass "the shell reads what is typed, on a terminal of the pane's size"
  else
    fail "the shell's output:"
    show_pane shell
  fi
  if pane_has shell "$(tmux_ show-options -gv default-terminal)"; then
    pass "TERM in the shell is the terminal's own"
  else
    fail "TERM in the shell is not $(tmux_ show-options -gv default-terminal)"
  fi

  # Ctrl-C reaches the shell's command, not the program.
  tmux_ send-keys -t shell 'sleep 313' Enter
  sleep 0.5
  tmux_ send-keys -t shell C-c
  sleep 0.5
  tmux_ send-keys -t shell 'echo after-interrupt' Enter
  if wait_for 5 pane_has shell "after-interrupt" && ! ended shell && wait_for 5 command_gone sleep 313; then
    pass "Ctrl-C ends the shell's command and the program goes on"
  else
    fail "after Ctrl-C:"
    show_pane shell
  fi

  # A resize reaches the shell at once.
  tmux_ resize-window -t shell -x 100 -y 30
  sleep 0.3
  tmux_ send-keys -t shell clear Enter 'stty size' Enter
  if wait_for 5 pane_has shell "30 100"; then pass "a resize reaches the shell"; else fail "the shell does not see the resize"; show_pane shell; fi
  tmux_ resize-window -t shell -x 80 -y 25
  sleep 0.3

  # Ctrl-Z stops the shell's own job; the job does not outlive the shell.
  tmux_ send-keys -t shell 'sleep 317' Enter
  sleep 0.5
  tmux_ send-keys -t shell C-z
  sleep 0.5
  tmux_ send-keys -t shell 'echo after-stop' Enter
  wait_for 5 pane_has shell "after-stop" && pass "Ctrl-Z stops the shell's job and the shell goes on" ||
    { fail "after Ctrl-Z:"; show_pane shell; }

  # The shell warns of its stopped job once; the second exit leaves.
  tmux_ send-keys -t shell exit Enter
  sleep 0.3
  pane_has shell "Change Directory" || tmux_ send-keys -t shell exit Enter
  if wait_for 5 row_has shell 7 "Change Directory" &&
    wait_for 5 looks_like shell 19 28 55 11 1 "«»"; then
    pass "exit in the shell brings the menu back on its last item"
  else
    fail "exit in the shell does not bring the menu back on item 13; the pane shows:"
    show_pane shell
  fi
  if wait_for 5 command_gone sleep 317; then
    pass "the stopped job ended with the shell's session"
  else
    fail "the stopped job outlived the shell"
    kill -KILL $(command_pids sleep 317) 2>/dev/null
  fi
  [ -n "$playing" ] && { heard_within 1 && pass "the module still plays after the shell" || fail "the module stopped with the shell"; }
fi
# EXIT, as the screen says, leaves the shell as exit does.
if open_shell shell; then
  tmux_ send-keys -t shell EXIT Enter
  if wait_for 5 row_has shell 7 "Change Directory"; then
    pass "EXIT in the shell brings the menu back"
  else
    fail "EXIT in the shell does not bring the menu back; the pane shows:"
    show_pane shell
  fi
fi
tmux_ send-keys -t shell Escape
wait_for 5 row_has shell 8 "EXIT to DOS" || fail "Esc does not open the exit dialog again"
tmux_ send-keys -t shell y
check_restored shell 0 "y in the exit dialog after the shell"

# Told to end while the shell runs a command that ignores the hang-up: the
# session ends anyway, and the terminal is back.
for sig in TERM INT HUP; do
  start "sig_$sig" 80 25
done
for sig in TERM INT HUP; do
  pane="sig_$sig"
  open_shell "$pane" || continue
  tmux_ send-keys -t "$pane" "trap '' HUP; echo \$\$ > '$work/$pane/shell'; sleep 331" Enter
  wait_for 5 test -s "$work/$pane/shell" || { fail "the shell in $pane did not start its command"; continue; }
  sleep 0.3
  kill -"$sig" "$(cat "$work/$pane/pid")"
  case $sig in INT) code=255 ;; *) code=$((128 + $(kill -l "$sig"))) ;; esac
  check_restored "$pane" "$code" "kill -$sig during the shell"
  tty_sane "$pane" "kill -$sig during the shell"
  if kill -0 "$(cat "$work/$pane/shell")" 2>/dev/null; then
    fail "the shell outlived the program after kill -$sig"
    kill -KILL "$(cat "$work/$pane/shell")"
  else
    pass "kill -$sig during the shell ends the shell too"
  fi
done
if wait_for 5 command_gone sleep 331; then
  pass "no command of the ended shells is left"
else
  fail "a command of an ended shell is still running"
  kill -KILL $(command_pids sleep 331) 2>/dev/null
fi
finish
