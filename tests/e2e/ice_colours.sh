# Art whose description record asks for bright backgrounds: the pane shows
# them, steady, the record is never drawn, a snapshot keeps the file's
# attribute bytes, and the capture viewer shows those bytes blinking again.

ice="$work/ice"
mkdir -p "$ice"
# Row 1: "BRIGHT" in blue on red with bit 7 (blink, or the bright red
# background); row 2: a plain line. No Ctrl-Z: the record follows the art
# at once and must still not be drawn.
python3 - "$ice/ice.ans" <<'PY'
import sys
art = b"\x1b[0;5;34;41mBRIGHT\x1b[0m\r\nplain line\r\n"
record = (b"SAUCE00" + b"Bright backgrounds".ljust(35) + b"ansiscope".ljust(20) + b"tests".ljust(20)
          + b"20261222" + len(art).to_bytes(4, "little") + bytes([1, 1]) + (80).to_bytes(2, "little")
          + (2).to_bytes(2, "little") + bytes(4) + bytes([0, 1]) + b"IBM VGA".ljust(22, b"\0"))
assert len(record) == 128
open(sys.argv[1], "wb").write(art + record)
PY

# A pane that runs the program with arguments, like lib.sh's own panes.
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
  command=$(printf '%q ' "$work/pane_args.sh" "$work/$name" "${pane_program:-$program}" "$@")
  tmux_ new-session -d -s "$name" -x "$columns" -y "$rows" -c "$dir" "$command"
}

start_with ice 80 25 "$ice" ice.ans
if wait_for 10 row_has ice 1 "BRIGHT"; then
  # Over more than a whole blink the cells keep their bright red background
  # (12) and their blue glyphs (1): nothing blinks.
  steady=1
  for i in 1 2 3 4 5 6 7 8; do
    looks_like ice 1 1 6 1 12 - || { steady=0; why_not ice 1 1 6 1 12 -; break; }
    sleep 0.1
  done
  if [ $steady = 1 ]; then pass "iCE art shows blue on bright red, steady over a whole blink"; else
    fail "iCE art does not show a steady bright red background"
  fi
  looks_like ice 2 1 10 7 0 - && pass "the line without bit 7 keeps its black background" ||
    fail "the plain line's colours changed: $(why_not ice 2 1 10 7 0 -)"
  if pane_lacks ice "SAUCE" && pane_lacks ice "Bright backgrounds"; then pass "the record is not drawn"; else
    fail "the record shows in the pane:"
    show_pane ice
  fi
  # "s" at the end: a snapshot, then the list of the directory on ice.ans.
  tmux_ send-keys -t ice s
  if wait_for 5 highlighted_in_list ice ice.ans; then pass "after the picture the list opens on ice.ans"; else
    fail "the list does not open on ice.ans:"
    show_pane ice
  fi
  if [ -f "$ice/file0.cap" ] &&
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(not (len(d) == 4000 and d[0:2] == b"B\xc1"))' "$ice/file0.cap"; then
    pass "the snapshot keeps the attribute byte 0xC1 of the file"
  else
    fail "file0.cap does not hold B in 0xC1 at its first cell"
  fi
else
  fail "ice.ans is not shown; the pane shows:"
  show_pane ice
fi

# The capture has no record: the viewer shows bit 7 as blink on dark red,
# the blink of the normal mode being back after the display.
tmux_ send-keys -t ice Escape
wait_for 5 row_has ice 7 "Change Directory" || fail "Esc in the list does not return to the menu"
tmux_ send-keys -t ice F5
if wait_for 5 highlighted_in_list ice file0.cap; then
  tmux_ send-keys -t ice Enter
  if wait_for 5 looks_like ice 1 1 6 1 4 - && wait_for 5 looks_like ice 1 1 6 4 4 -; then
    pass "the capture viewer shows the same bytes blinking on dark red"
  else
    fail "the capture of iCE art does not blink on dark red: $(why_not ice 1 1 6 1 4 -)"
  fi
  tmux_ send-keys -t ice Enter
  wait_for 5 pane_has ice "Select a File" || fail "Enter does not leave the capture viewer"
  tmux_ send-keys -t ice Escape
else
  fail "F5 does not list file0.cap:"
  show_pane ice
fi
wait_for 5 row_has ice 7 "Change Directory" || fail "no menu after the capture list"
tmux_ send-keys -t ice C-c
check_restored ice 255 "Ctrl-C after the iCE display"

# On a terminal of sixteen colours the bright background is the bright
# background code (101 for light red), not the dark one with blink.
cat > "$work/sixteen.sh" <<SIXTEEN
#!/bin/sh
unset COLORTERM
TERM=xterm exec "$program" "\$@"
SIXTEEN
chmod +x "$work/sixteen.sh"
pane_program="$work/sixteen.sh" start_with ice16 80 25 "$ice" ice.ans
if wait_for 10 row_has ice16 1 "BRIGHT"; then
  look ice16 "$work/ice16/look"
  if grep -q $'\e\[[0-9;]*101m' "$work/ice16/look" && looks_like ice16 1 1 6 1 12 - && sleep 0.4 && looks_like ice16 1 1 6 1 12 -; then
    pass "sixteen colours show the bright red background by its own code, steady"
  else
    fail "sixteen colours do not show the bright background: $(why_not ice16 1 1 6 1 12 -)"
  fi
else
  fail "ice.ans is not shown on sixteen colours; the pane shows:"
  show_pane ice16
fi
tmux_ send-keys -t ice16 C-c
check_restored ice16 255 "Ctrl-C on sixteen colours"
