# Long waits that a user must be able to cut short, and steps that must not
# wait at all: a tune of hours stops at Esc and the list comes back; Ctrl-C
# during it ends the program with the terminal put back; a thousand
# sequences that change nothing are over at once.

tunes="$work/tunes"
mkdir -p "$tunes/slow" "$tunes/noops"
# T001 L1 with a run of dots: every note lasts minutes, the tune hours.
{
  printf 'a slow tune plays\r\n\033[MF T001 L1 ML'
  for _ in $(seq 24); do printf ' C........'; done
  printf '\016the tune is over\r\n'
} > "$tunes/slow/slow.ans"
{
  for _ in $(seq 1000); do printf '\033[s'; done
  printf 'nothing changed before this\r\n'
} > "$tunes/noops/noops.ans"

# open_only_file NAME TEXT: the list of the pane's directory, which holds one
# file, and Enter on it; true once TEXT shows.
open_only_file() {
  wait_for 10 row_has "$1" 7 "Change Directory" || { fail "no menu in pane $1:"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" F3
  wait_for 5 pane_has "$1" "Select a File" || { fail "F3 does not open the file list in pane $1"; return 1; }
  tmux_ send-keys -t "$1" Enter
  wait_for "${3:-5}" pane_has "$1" "$2"
}

# Esc during the tune: the tune stops and the display leaves with it.
start tune_esc 80 25 "$tunes/slow"
if open_only_file tune_esc "a slow tune plays"; then
  sleep 0.5  # well inside the first note
  tmux_ send-keys -t tune_esc Escape
  if wait_for 2 pane_has tune_esc "Select a File"; then
    pass "Esc during a tune of hours stops it and the list comes back"
  else
    fail "Esc during a long tune does not bring the list back; the pane shows:"
    show_pane tune_esc
  fi
  pane_lacks tune_esc "the tune is over" || fail "the text after the stopped tune was drawn"
else
  fail "slow.ans does not start; the pane shows:"
  show_pane tune_esc
fi
tmux_ send-keys -t tune_esc Escape
wait_for 5 row_has tune_esc 7 "Change Directory" || fail "Esc in the list does not return to the menu"
leave_program tune_esc
check_restored tune_esc 0 "Esc on the menu after a stopped tune"

# Ctrl-C during the tune ends the program at once.
start tune_break 80 25 "$tunes/slow"
if open_only_file tune_break "a slow tune plays"; then
  sleep 0.5
  tmux_ send-keys -t tune_break C-c
  if wait_for 2 ended tune_break; then
    pass "Ctrl-C during a tune of hours ends the program within two seconds"
  else
    fail "Ctrl-C during a long tune does not end the program within two seconds"
  fi
  check_restored tune_break 255 "Ctrl-C during a tune"
else
  fail "slow.ans does not start for Ctrl-C; the pane shows:"
  show_pane tune_break
fi

# A thousand saved cursors take no time to show.
start noops 80 25 "$tunes/noops"
if open_only_file noops "nothing changed before this" 2; then
  pass "the text after 1000 ESC[s shows within two seconds"
else
  fail "the text after 1000 ESC[s does not show within two seconds; the pane shows:"
  show_pane noops
fi
tmux_ send-keys -t noops Escape
wait_for 5 pane_has noops "Select a File" || fail "a key at the end of noops.ans does not return to the list"
tmux_ send-keys -t noops Escape
wait_for 5 row_has noops 7 "Change Directory" || fail "Esc in the list does not return to the menu"
leave_program noops
check_restored noops 0 "Esc on the menu after noops.ans"
