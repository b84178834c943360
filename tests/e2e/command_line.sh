# The command line: a FILE is shown first and then its list opens on it, a
# DIR is where the program starts, --help and --version print without a
# terminal, anything else is a usage error, and a FILE or DIR that cannot be
# used, or no terminal, ends the program before the screen is taken.

cat > "$work/pane_args.sh" <<'PANE'
#!/bin/sh
state=$1
shift
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$state" "$@"
echo $? > "$state/rc.tmp" && mv "$state/rc.tmp" "$state/rc"
exec sleep 600
PANE
chmod +x "$work/pane_args.sh"
start_with() {  # start_with NAME COLUMNS ROWS DIRECTORY ARGUMENT...
  local name=$1 columns=$2 rows=$3 dir=$4 command
  shift 4
  mkdir -p "$work/$name"
  command=$(printf '%q ' "$work/pane_args.sh" "$work/$name" "$program" "$@")
  tmux_ new-session -d -s "$name" -x "$columns" -y "$rows" -c "$dir" "$command"
}

# Without a terminal: run directly, standard input from /dev/null.
outside="$work/outside"
mkdir -p "$outside"
run_plain() {  # run_plain ARGUMENT...: sets code, out, err
  "$program" "$@" < /dev/null > "$outside/out" 2> "$outside/err"
  code=$?
  out=$(cat "$outside/out")
  err=$(cat "$outside/err")
}
run_plain --help
if [ $code = 0 ] && grep -q '^Usage: ansiscope \[DIR | ARCHIVE | FILE\]$' "$outside/out" && [ -z "$err" ]; then
  pass "--help prints the usage to standard output and exits 0 without a terminal"
else
  fail "--help gives code $code, output '$out', errors '$err'"
fi
run_plain --version
if [ $code = 0 ] && [[ $out == "ansiscope "[0-9]* ]] && [ "$(wc -l < "$outside/out")" = 1 ] && [ -z "$err" ]; then
  pass "--version prints one line and exits 0"
else
  fail "--version gives code $code, output '$out', errors '$err'"
fi
for words in "--bogus" "one two" "--help extra" "-z"; do
  # shellcheck disable=SC2086
  run_plain $words
  if [ $code = 2 ] && [ -z "$out" ] && [ "$(wc -l < "$outside/err")" = 1 ] && [[ $err == "ansiscope: "* ]]; then
    pass "'$words' is a one-line usage error with exit code 2"
  else
    fail "'$words' gives code $code, output '$out', errors '$err'"
  fi
done
run_plain
if [ $code = 1 ] && [ ! -s "$outside/out" ] && [ "$(wc -l < "$outside/err")" = 1 ] && [[ $err == *"not a terminal"* ]]; then
  pass "without a terminal the program says so in one line, writes nothing to the output and exits 1"
else
  fail "without a terminal: code $code, output '$out', errors '$err'"
fi
run_plain "$work/no-such.ans"
if [ $code = 1 ] && [ -z "$out" ] && [[ $err == *"'$work/no-such.ans'"*"No such file"* ]]; then
  pass "a missing FILE is named in a one-line error with exit code 1"
else
  fail "a missing FILE gives code $code, output '$out', errors '$err'"
fi

# Outside text in a message (a name, the words of a library) is shown and
# never sent: no control but the line end, C0 or C1, raw or in UTF-8, and
# no byte of broken UTF-8 reaches the terminal.
plain_text() {  # plain_text FILE
  python3 - "$1" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
sys.exit(1 if re.search("[\x00-\x09\x0b-\x1f\x7f-\x9f]", text) else 0)
PY
}
run_plain "$work/gone"$'\x9d''2;owned'$'\xc2\x9c\xff''.ans'
if [ $code = 1 ] && plain_text "$outside/err" && [[ $err == *'gone\x9D2;owned\xC2\x9C\xFF.ans'* ]]; then
  pass "C1 controls and broken UTF-8 in a FILE's name are shown as \\xNN"
else
  fail "a FILE named with C1 controls gives code $code, errors '$(cat -v "$outside/err")'"
fi
# --info prints a block a file from its record, without a terminal; a file
# that cannot be read makes the exit code 1, no file at all is a usage error.
python3 - "$outside/evil.ans" <<'PY'
import sys
record = b"SAUCE00" + b"\x1b]0;owned\x07 title".ljust(35) + b"author\x9b".ljust(20) + b"group".ljust(20)
record += b"19961102" + bytes(4) + bytes([1, 1]) + bytes([80, 0, 25, 0, 0, 0, 0, 0]) + bytes([0, 1])
record += b"IBM VGA".ljust(22, b"\0")
open(sys.argv[1], "wb").write(b"\x1b[0mx\r\n\x1a" + record)
PY
run_plain --info "$art/welcome.ans" "$outside/evil.ans" "$art/skyline.ans"
if [ $code = 0 ] && [ -z "$err" ] && plain_text "$outside/out" &&
  grep -qx '  title:        Welcome to ansiscope' "$outside/out" &&
  grep -qx '  title:        \\x1B\]0;owned\\x07 title' "$outside/out" &&
  grep -qx '  author:       author¢' "$outside/out" && grep -qx '  date:         1996-11-02' "$outside/out" &&
  grep -qx '  iCE colours:  yes' "$outside/out" && grep -qx "$art/skyline.ans: no SAUCE record" "$outside/out"; then
  pass "--info prints each file's record, its controls as \\xNN, and exits 0"
else
  fail "--info gives code $code, errors '$err', output '$(cat -v "$outside/out")'"
fi
run_plain --info "$art/welcome.ans" "$work/no-such.ans"
if [ $code = 1 ] && grep -qx '  title:        Welcome to ansiscope' "$outside/out" &&
  [[ $err == "ansiscope: cannot read '$work/no-such.ans': No such file"* ]]; then
  pass "--info names a file it cannot read and exits 1"
else
  fail "--info of a missing file gives code $code, output '$out', errors '$err'"
fi
run_plain --info
if [ $code = 2 ] && [ -z "$out" ] && [ "$(wc -l < "$outside/err")" = 1 ] && [[ $err == *"--info"*"FILE"* ]]; then
  pass "--info without a FILE is a usage error with exit code 2"
else
  fail "--info without a FILE gives code $code, output '$out', errors '$err'"
fi

# The window's library names the video driver asked for in its complaint.
# What the system libraries under it keep for the whole process is not the
# program's leak (the window tests' suppressions).
LSAN_OPTIONS="suppressions=$here/../window/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  SDL_VIDEODRIVER='bogus'$'\xc2\x9d''2;owned'$'\x9c' DISPLAY=:987 run_plain --window
if [ $code = 1 ] && plain_text "$outside/err" && [[ $err == *'bogus\xC2\x9D2;owned\x9C'* ]]; then
  pass "a library's message that holds outside text is shown with its controls as \\xNN"
else
  fail "a video driver named with C1 controls gives code $code, errors '$(cat -v "$outside/err")'"
fi

# In a terminal a missing DIR ends the program before the screen is taken:
# the pane never went to the alternate screen and shows the error.
start_with missing 80 25 "$art" "$work/no-such-dir"
if wait_for 10 ended missing; then
  [ "$(cat "$work/missing/rc")" = 1 ] && pass "a missing DIR ends with exit code 1" ||
    fail "a missing DIR ends with code $(cat "$work/missing/rc")"
  if pane_has missing "ansiscope: cannot open '$work/no-such-dir'" && [ "$(pane_flags missing | cut -d' ' -f1)" = 0 ] &&
    pane_lacks missing "Change Directory"; then
    pass "the error shows on the normal screen; the screen was never taken"
  else
    fail "the missing DIR's pane shows (flags $(pane_flags missing)):"
    show_pane missing
  fi
else
  fail "a missing DIR does not end the program:"
  show_pane missing
fi

# ansiscope FILE from another directory: the picture, then its list.
start_with file 80 25 "$work" "$art/welcome.ans"
if wait_for 10 still_with file "press any key"; then
  pass "ansiscope welcome.ans shows the picture"
  pane_lacks file "Select a File" || fail "the list shows over the picture"
  tmux_ send-keys -t file x
  if wait_for 5 pane_has file "Select a File" && wait_for 5 highlighted_in_list file welcome.ans; then
    pass "after the picture the list of its directory opens on welcome.ans"
  else
    fail "the list does not open on welcome.ans:"
    show_pane file
  fi
  # The list is that of the file's directory: the other samples are in it.
  pane_has file "skyline.ans" && pass "the list is the file's directory" || fail "skyline.ans is not in the list"
  # The highlighted entry's record stands beside its full name, cut in the
  # middle to the frame's room.
  if row_has file 22 'welcome.ans  "Welcome to ansiscope...ope / ansiscope samples, 2024-01-01'; then
    pass "the full-name row shows what welcome.ans's record says"
  else
    fail "the full-name row does not show welcome.ans's record:"
    show_pane file
  fi
  tmux_ send-keys -t file Escape
  if wait_for 5 row_has file 7 "Change Directory"; then
    pass "Esc in the list gives the menu"
  else
    fail "Esc in the list does not give the menu:"
    show_pane file
  fi
else
  fail "ansiscope welcome.ans does not show the picture; the pane shows:"
  show_pane file
fi
tmux_ send-keys -t file C-c
check_restored file 255 "Ctrl-C after starting on a file"

# ansiscope CAPTURE: the capture viewer, then the capture list on it.
mkdir -p "$work/caps"
cp "$here/../../samples/gallery.cap" "$work/caps/"
printf 'not a capture' > "$work/caps/aaa.cap.txt"
head -c 4000 /dev/zero > "$work/caps/aaa.cap"
start_with cap 80 25 "$work" "$work/caps/gallery.cap"
if wait_for 10 pane_has cap "ansiscope gallery"; then
  pass "ansiscope gallery.cap shows the capture"
  tmux_ send-keys -t cap Enter
  if wait_for 5 pane_has cap "Select a File" && wait_for 5 highlighted_in_list cap gallery.cap; then
    pass "after the capture the capture list opens on gallery.cap"
  else
    fail "the capture list does not open on gallery.cap:"
    show_pane cap
  fi
else
  fail "ansiscope gallery.cap does not show the capture; the pane shows:"
  show_pane cap
fi
tmux_ send-keys -t cap C-c
check_restored cap 255 "Ctrl-C after starting on a capture"

# ansiscope DIR: the menu, and the lists are those of DIR.
mkdir -p "$work/elsewhere"
printf 'hello\r\n' > "$work/elsewhere/here.ans"
start_with dir 80 25 "$art" "$work/elsewhere"
if wait_for 10 row_has dir 7 "Change Directory"; then
  tmux_ send-keys -t dir F3
  if wait_for 5 highlighted_in_list dir here.ans && pane_lacks dir "welcome.ans"; then
    pass "ansiscope DIR lists the files of DIR"
  else
    fail "ansiscope DIR does not list DIR:"
    show_pane dir
  fi
else
  fail "ansiscope DIR shows no menu:"
  show_pane dir
fi
tmux_ send-keys -t dir C-c
check_restored dir 255 "Ctrl-C after starting in a directory"
