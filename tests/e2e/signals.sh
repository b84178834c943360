# Signals from outside: every one that ends the program leaves the pane on
# its normal screen with the cursor shown and the tty sane (line editing
# and echo back on); a broken-pipe signal does not end it at all.

# The pane's tty settings, read from outside while the pane idles.
tty_settings() { stty -a -F "$(tmux_ display-message -p -t "$1" '#{pane_tty}')" 2>/dev/null; }
tty_sane() {  # tty_sane NAME HOW
  local settings
  settings=$(tty_settings "$1")
  if grep -qE '(^|[ ;])icanon([ ;]|$)' <<<"$settings" && grep -qE '(^|[ ;])echo([ ;]|$)' <<<"$settings"; then
    pass "$2 leaves the tty with icanon and echo"
  else
    fail "$2 leaves the tty raw: $(grep -oE '(^|[ ;])-?(icanon|echo)([ ;]|$)' <<<"$settings" | tr -d '\n')"
  fi
}

mkdir -p "$work/signals"
cp "$art"/welcome.ans "$work/signals"/
# name, and the exit code the pane's shell sees
signal_table() {
  local name
  for name in QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ TRAP SYS IO PWR STKFLT RTMIN RTMAX; do
    echo "$name $((128 + $(kill -l "$name")))"
  done
  echo "TERM 143"
  echo "HUP 129"
}

# All panes at once, then one signal each.
while read -r name _; do start "sig_$name" 80 25 "$work/signals"; done < <(signal_table)
while read -r name code; do
  pane="sig_$name"
  if ! wait_for 10 row_has "$pane" 7 "Change Directory" || ! wait_for 5 test -s "$work/$pane/pid"; then
    fail "no menu in the $name pane:"
    show_pane "$pane"
    continue
  fi
  kill -"$name" "$(cat "$work/$pane/pid")"
  check_restored "$pane" "$code" "kill -$name"
  tty_sane "$pane" "kill -$name"
done < <(signal_table)

# SIGPIPE is not the end: the program still answers its keys afterwards.
start sig_PIPE 80 25 "$work/signals"
if wait_for 10 row_has sig_PIPE 7 "Change Directory" && wait_for 5 test -s "$work/sig_PIPE/pid"; then
  kill -PIPE "$(cat "$work/sig_PIPE/pid")"
  tmux_ send-keys -t sig_PIPE F3
  if wait_for 5 pane_has sig_PIPE "Select a File"; then
    pass "after kill -PIPE the program still runs and F3 opens the file list"
  else
    fail "after kill -PIPE F3 does not open the file list; the pane shows:"
    show_pane sig_PIPE
  fi
  kill -TERM "$(cat "$work/sig_PIPE/pid")"
  check_restored sig_PIPE 143 "SIGTERM after kill -PIPE"
  tty_sane sig_PIPE "SIGTERM after kill -PIPE"
else
  fail "no menu in the PIPE pane:"
  show_pane sig_PIPE
fi
