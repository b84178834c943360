# A listed file that is swapped for something else after the scan: a named
# pipe, a link to the terminal. Opening it must not wait for ever or read
# the terminal's keys as art: the display says what it found and the list
# comes back; the capture viewer shows an empty picture until Enter.

swapped="$work/swapped"
mkdir -p "$swapped"
printf 'victim\r\n' > "$swapped/victim.ans"
printf 'victim\r\n' > "$swapped/victim.cap"

# swap_and_open NAME KEY FILE WHAT: opens the list with KEY, replaces FILE
# (its only name) by WHAT ("pipe" or "tty") and picks it.
swap_and_open() {
  local name=$1 key=$2 file=$3 what=$4
  tmux_ send-keys -t "$name" "$key"
  if ! wait_for 5 highlighted_in_list "$name" "$file"; then
    fail "$key does not list $file:"
    show_pane "$name"
    return 1
  fi
  rm -f "$swapped/$file"
  if [ "$what" = pipe ]; then mkfifo "$swapped/$file"; else ln -s /dev/tty "$swapped/$file"; fi
  tmux_ send-keys -t "$name" Enter
  if wait_for 5 pane_has "$name" "Cannot open $file: not a regular file"; then
    pass "$file swapped for a $what after the scan gives \"Cannot open $file: not a regular file\""
    if wait_for 5 highlighted_in_list "$name" "$file" && wait_for 5 pane_lacks "$name" "not a regular file"; then
      pass "the list comes back after the message about the $what"
    else
      fail "the list does not come back after the $what:"
      show_pane "$name"
    fi
  else
    fail "$file swapped for a $what after the scan gives no message; the pane shows:"
    show_pane "$name"
    # A program stuck in the open of the pipe gets its writer, so that the
    # checks after this one still run.
    [ "$what" = pipe ] && timeout 1 sh -c ": > '$swapped/$file'" 2>/dev/null
  fi
  tmux_ send-keys -t "$name" Escape
  wait_for 5 row_has "$name" 7 "Change Directory" || fail "Esc in the list after the $what does not return to the menu"
  rm -f "$swapped/$file"
  printf 'victim\r\n' > "$swapped/$file"
}

start swapped 80 25 "$swapped"
wait_for 10 row_has swapped 7 "Change Directory" || { fail "no menu in the swapped-files pane:"; show_pane swapped; }
swap_and_open swapped F3 victim.ans pipe
swap_and_open swapped F3 victim.ans tty

# The viewer, given a pipe, shows nothing and waits for Enter.
tmux_ send-keys -t swapped F5
if wait_for 5 highlighted_in_list swapped victim.cap; then
  rm -f "$swapped/victim.cap"
  mkfifo "$swapped/victim.cap"
  tmux_ send-keys -t swapped Enter
  if wait_for 5 pane_lacks swapped "victim.cap" && sleep 0.3 && pane_lacks swapped "Cannot" && pane_lacks swapped "victim.cap"; then
    pass "victim.cap swapped for a pipe after the scan shows an empty picture without a word"
  else
    fail "the viewer given a pipe does not show an empty picture:"
    show_pane swapped
  fi
  tmux_ send-keys -t swapped Enter
  if wait_for 5 highlighted_in_list swapped victim.cap; then
    pass "Enter after the empty picture brings the capture list back"
  else
    fail "Enter after the empty picture does not bring the list back:"
    show_pane swapped
    timeout 1 sh -c ": > '$swapped/victim.cap'" 2>/dev/null
  fi
  tmux_ send-keys -t swapped Escape
  wait_for 5 row_has swapped 7 "Change Directory" || fail "Esc in the capture list does not return to the menu"
else
  fail "F5 does not list victim.cap:"
  show_pane swapped
fi
leave_program swapped
check_restored swapped 0 "Esc on the menu after the swapped files"
