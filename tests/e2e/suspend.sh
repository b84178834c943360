# Ctrl-Z as a terminal user expects it: started from an interactive shell
# with job control, the program stops with the terminal put back, the
# shell's prompt comes back on a sane terminal, and "fg" draws the menu
# whole again. Started where no such shell could continue it (the plain
# "sh -c" of the other parts, an orphaned process group), Ctrl-Z does
# nothing and the program goes on. A module that plays pauses with the
# stopped program and goes on after fg (when the build has a module player).

# The audio output goes to a file, so that the music can be heard.
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/audio.raw"
audio_size() { stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0; }
# Audio bytes written while it waits SECONDS; true when some are not silence.
heard_within() {
  local from to
  from=$(audio_size)
  sleep "$1"
  to=$(audio_size)
  [ "$to" -gt "$from" ] && tail -c +"$((from + 1))" "$SDL_DISKAUDIOFILE" | head -c "$((to - from))" |
    python3 -c 'import sys; sys.exit(0 if any(sys.stdin.buffer.read()) else 1)'
}
# play_module NAME: the first sample module through Play/Stop MOD; false
# when the build plays none.
play_module() {
  local module
  module=$(ls "$here"/../../samples/*.mod 2>/dev/null | head -n 1)
  [ -n "$module" ] || return 1
  cp "$module" "$art"/
  tmux_ send-keys -t "$1" F6
  wait_for 3 pane_has "$1" "[P]lay" || return 1
  tmux_ send-keys -t "$1" P
  wait_for 5 pane_has "$1" "Select a File" && tmux_ send-keys -t "$1" Enter
  wait_for 5 pane_has "$1" "Select an output device" && tmux_ send-keys -t "$1" h
  sleep 0.3
  tmux_ send-keys -t "$1" Enter
  sleep 0.3
  tmux_ send-keys -t "$1" Enter
  wait_for 5 row_has "$1" 7 "Change Directory" && heard_within 1
}

process_state() { awk '{ sub(/.*\) /, ""); print substr($0, 1, 1) }' "/proc/$1/stat" 2>/dev/null; }
stopped() { [ "$(process_state "$1")" = T ]; }
last_line() { tmux_ capture-pane -p -t "$1" | grep -v '^ *$' | tail -n 1; }
prompt_back() { [ "$(last_line "$1")" = "job>" ]; }
tty_of() { tmux_ display-message -p -t "$1" '#{pane_tty}'; }

# Orphaned: Ctrl-Z does nothing, and the keys after it act as before.
start alone 80 25
if wait_for 10 row_has alone 7 "Change Directory"; then
  tmux_ send-keys -t alone C-z
  tmux_ send-keys -t alone Escape
  if wait_for 5 row_has alone 8 "EXIT to DOS"; then
    pass "with no job-control shell above it, the program goes on after Ctrl-Z"
  else
    fail "after Ctrl-Z with no job-control shell the Esc after it does nothing; the pane shows:"
    show_pane alone
  fi
  pid=$(cat "$work/alone/pid" 2>/dev/null)
  [ -n "$pid" ] && ! stopped "$pid" && pass "the orphaned program is not stopped" ||
    fail "the orphaned program is stopped (state $(process_state "$pid"))"
  [ "$(pane_flags alone | cut -d' ' -f1)" = 1 ] && pass "the orphaned program keeps the alternate screen" ||
    fail "the orphaned program left the alternate screen"
  tmux_ send-keys -t alone y
  check_restored alone 0 "Yes after an ignored Ctrl-Z"
else
  fail "no menu in the plain pane; it shows:"
  show_pane alone
fi

# Under bash with job control: stop, the prompt, the terminal, fg.
if ! start_in_shell job 80 25; then
  fail "the interactive shell gave no prompt; the pane shows:"
  show_pane job
elif ! wait_for 10 row_has job 7 "Change Directory"; then
  fail "no menu under the interactive shell; the pane shows:"
  show_pane job
else
  wait_for 5 test -s "$work/job/pid"
  pid=$(cat "$work/job/pid" 2>/dev/null)
  playing=""
  if play_module job; then
    playing=1
  else
    echo "skip the music under Ctrl-Z: this build plays no module"
  fi
  tmux_ send-keys -t job C-z
  if wait_for 10 prompt_back job && stopped "$pid"; then
    pass "Ctrl-Z stops the program and the shell's prompt comes back"
  else
    fail "Ctrl-Z: program state $(process_state "$pid"), the pane shows:"
    show_pane job
  fi
  pane_has job "Stopped" && pass "the shell reports the job stopped" || fail "the shell reports no stopped job"
  flags=$(pane_flags job)
  [ "$flags" = "0 1" ] && pass "stopped, the pane is on its normal screen with the cursor shown" ||
    fail "stopped, alternate_on cursor_flag = $flags"
  settings=$(stty -a -F "$(tty_of job)" 2>/dev/null)
  if grep -qE '(^|[ ;])icanon([ ;]|$)' <<<"$settings" && grep -qE '(^|[ ;])echo([ ;]|$)' <<<"$settings"; then
    pass "stopped, the terminal is in its usual mode (icanon, echo)"
  else
    fail "stopped, the terminal is left raw: $settings"
  fi
  if [ -n "$playing" ]; then
    before=$(audio_size)
    sleep 0.5
    [ "$(audio_size)" = "$before" ] && pass "stopped, the module pauses" || fail "stopped, the module still plays"
  fi
  tmux_ send-keys -t job "echo typed at the prompt" Enter
  wait_for 5 pane_has job "typed at the prompt" && [ "$(tmux_ capture-pane -p -t job | grep -cF 'typed at the prompt')" -ge 2 ] &&
    pass "the shell echoes and runs what is typed at its prompt" || { fail "the shell does not work after Ctrl-Z:"; show_pane job; }
  tmux_ send-keys -t job fg Enter
  if wait_for 10 row_has job 7 "Change Directory" && wait_for 5 pane_has job "Exit to Dos/Shell"; then
    pass "fg brings the menu back whole"
  else
    fail "fg does not bring the menu back; the pane shows:"
    show_pane job
  fi
  [ -n "$playing" ] && { heard_within 1 && pass "after fg the module goes on" || fail "after fg the module is silent"; }
  pane_lacks job "typed at the prompt" && pass "fg draws over everything the shell showed" ||
    fail "the shell's lines show through the menu after fg"
  [ "$(pane_flags job | cut -d' ' -f1)" = 1 ] && pass "after fg the program is on the alternate screen" ||
    fail "after fg the program is not on the alternate screen"
  leave_program job
  if wait_for 10 prompt_back job; then
    tmux_ send-keys -t job 'echo "code=$?"' Enter
    wait_for 5 pane_has job "code=0" && pass "after fg, Yes ends the program with exit code 0" ||
      { fail "the exit code after fg is not 0:"; show_pane job; }
    flags=$(pane_flags job)
    [ "$flags" = "0 1" ] && pass "at its end the pane is back on its normal screen" || fail "at its end alternate_on cursor_flag = $flags"
  else
    fail "the program does not end after fg; the pane shows:"
    show_pane job
  fi
fi
