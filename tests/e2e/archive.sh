# Art packs as a user meets them: Change Directory into a zip that this
# part makes with zip(1), its members listed and shown, a snapshot written
# beside the zip (which stays as it was), a capture inside it viewed,
# libarchive loaded only once the zip is entered; `ansiscope pack.zip` and
# `ansiscope pack.zip/NAME` start in it; `--png pack.zip --out DIR` draws
# its art into DIR/pack.zip/.

packs="$work/packs"
mkdir -p "$packs/make/sub"
cp "$art/welcome.ans" "$packs/make/"
cp "$art/skyline.ans" "$packs/make/sub/"
# A capture of its own: row 1 says what it is, white on blue.
python3 - "$packs/make/sub/SHOT.CAP" <<'PY'
import sys
cells = bytearray()
text = b"THE CAPTURE IN THE PACK"
for i in range(2000):
    cells += bytes([text[i] if i < len(text) else 32, 0x1F])
open(sys.argv[1], "wb").write(cells)
PY
(cd "$packs/make" && zip -q -r -X ../pack.zip welcome.ans sub) || fail "zip cannot make the pack"
cp "$packs/pack.zip" "$work/pack.zip.before"

cat > "$work/pane_args.sh" <<'PANE'
#!/bin/sh
state=$1
shift
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$state" "$@"
echo $? > "$state/rc.tmp" && mv "$state/rc.tmp" "$state/rc"
exec sleep 600
PANE
chmod +x "$work/pane_args.sh"
start_with() {  # start_with NAME DIRECTORY ARGUMENT...
  local name=$1 dir=$2 command
  shift 2
  mkdir -p "$work/$name"
  command=$(printf '%q ' "$work/pane_args.sh" "$work/$name" "$program" "$@")
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$dir" "$command"
}
pick() {  # pick NAME ENTRY: highlights ENTRY in the open list and shows it
  local row
  row=$(picker_row_of "$1" "$2")
  [ -n "$row" ] || { fail "$2 is not in the list:"; show_pane "$1"; return 1; }
  for _ in $(seq 3 "$row"); do tmux_ send-keys -t "$1" Down; done
  wait_for 5 highlighted_in_list "$1" "$2" || { fail "$2 is not highlighted:"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" Enter
}

start pack 80 25 "$packs"
wait_for 10 row_has pack 7 "Change Directory" || { fail "no menu in the pack pane:"; show_pane pack; }
pack_pid=$(cat "$work/pack/pid")
maps_name "$pack_pid" libarchive && fail "the menu has loaded $(cat "$work/maps-named") before any archive"
tmux_ send-keys -t pack F1
if wait_for 5 row_has pack 11 "$packs"; then
  tmux_ send-keys -t pack -l "pack.zip"
  tmux_ send-keys -t pack Enter
  wait_for 5 row_has pack 7 "Change Directory" || fail "Change Directory to pack.zip does not return to the menu"
  tmux_ send-keys -t pack F1
  if wait_for 5 row_has pack 11 "$packs/pack.zip"; then
    pass "Change Directory enters pack.zip and shows it as the current directory"
  else
    fail "Change Directory does not show pack.zip as current:"
    show_pane pack
  fi
  tmux_ send-keys -t pack Enter
  wait_for 5 row_has pack 7 "Change Directory"
else
  fail "F1 does not open Change Directory:"
  show_pane pack
fi
wait_for 5 maps_name "$pack_pid" libarchive && pass "libarchive is loaded once an archive is entered" ||
  fail "libarchive is not loaded after pack.zip was entered"

tmux_ send-keys -t pack F3
if wait_for 5 pane_has pack "Select a File" && pane_has pack "welcome.ans" && pane_has pack "sub/skyline.ans"; then
  pass "F3 lists the zip's members of all its folders"
else
  fail "F3 does not list welcome.ans and sub/skyline.ans:"
  show_pane pack
fi
if pick pack welcome.ans && wait_for 10 still_with pack "press any key"; then
  pass "a member of the zip is shown to its end"
  tmux_ send-keys -t pack s
  if wait_for 5 test -s "$packs/file0.cap"; then
    pass "s inside the zip writes file0.cap beside it"
  else
    fail "s inside the zip leaves: $(cd "$packs" && ls -A | tr '\n' ' ')"
  fi
  wait_for 5 pane_has pack "Select a File"
else
  fail "welcome.ans from the zip does not come to its end:"
  show_pane pack
fi
# The list comes back on welcome.ans, whose record names it in the frame.
if wait_for 5 pane_has pack 'welcome.ans  "Welcome to ansiscope'; then
  pass "the highlighted member shows what its SAUCE record says"
else
  fail "the full-name row does not show welcome.ans's record:"
  show_pane pack
fi
tmux_ send-keys -t pack Escape
wait_for 5 row_has pack 7 "Change Directory" || fail "Esc in the list does not return to the menu"
cmp -s "$packs/pack.zip" "$work/pack.zip.before" && pass "the zip is as it was" || fail "the zip has changed"
left=$(cd "$packs" && ls -A | tr '\n' ' ')
[ "$left" = "file0.cap make pack.zip " ] && pass "nothing else is written beside the zip" || fail "beside the zip: $left"

tmux_ send-keys -t pack F5
if wait_for 5 pane_has pack "Select a File" && pick pack sub/SHOT.CAP &&
  wait_for 5 row_has pack 1 "THE CAPTURE IN THE PACK"; then
  pass "Display Capture inside the zip shows the capture in it"
  tmux_ send-keys -t pack Enter
  wait_for 5 pane_has pack "Select a File"
else
  fail "Display Capture inside the zip does not show sub/SHOT.CAP:"
  show_pane pack
fi
tmux_ send-keys -t pack Escape
wait_for 5 row_has pack 7 "Change Directory" && leave_program pack
check_restored pack 0 "Exit inside the zip"

# The command line: the zip as the start directory, a member as the file.
start_with named "$packs" pack.zip
if wait_for 10 row_has named 7 "Change Directory"; then
  tmux_ send-keys -t named F3
  if wait_for 5 pane_has named "Select a File" && pane_has named "welcome.ans"; then
    pass "'ansiscope pack.zip' starts in the zip"
  else
    fail "'ansiscope pack.zip' does not list the zip:"
    show_pane named
  fi
  tmux_ send-keys -t named Escape
  wait_for 5 row_has named 7 "Change Directory" && leave_program named
  check_restored named 0 "Exit after 'ansiscope pack.zip'"
else
  fail "'ansiscope pack.zip' shows no menu:"
  show_pane named
fi
start_with member "$packs" pack.zip/sub/skyline.ans
if wait_for 10 still_with member "SKYLINE"; then
  pass "'ansiscope pack.zip/sub/skyline.ans' shows the member first"
  tmux_ send-keys -t member x
  if wait_for 5 highlighted_in_list member skyline.ans; then pass "and then its folder's list, on it"; else
    fail "the list after the member is not on skyline.ans:"
    show_pane member
  fi
  tmux_ send-keys -t member Escape
  wait_for 5 row_has member 7 "Change Directory" && leave_program member
  check_restored member 0 "Exit after 'ansiscope pack.zip/sub/skyline.ans'"
else
  fail "'ansiscope pack.zip/sub/skyline.ans' does not show the member:"
  show_pane member
fi

# The pictures of a pack.
mkdir -p "$work/pictures"
"$program" --png "$packs/pack.zip" --out "$work/pictures" > "$work/png.out" 2> "$work/png.err"
code=$?
made=$(cd "$work/pictures" && find . -type f | sort | tr '\n' ' ')
if [ $code = 0 ] && [ "$made" = "./pack.zip/sub/SHOT.CAP.png ./pack.zip/sub/skyline.ans.png ./pack.zip/welcome.ans.png " ] &&
  [ ! -s "$work/png.err" ]; then
  pass "--png pack.zip --out DIR draws its art into DIR/pack.zip/, its folders kept"
else
  fail "--png pack.zip --out DIR: code $code, pictures '$made', errors '$(head -n 3 "$work/png.err")'"
fi
"$program" --png "$packs/make/welcome.ans" --out "$work" 2> /dev/null
cmp -s "$work/welcome.ans.png" "$work/pictures/pack.zip/welcome.ans.png" &&
  pass "a member's picture is the picture of the same file on disk" ||
  fail "the member's picture differs from the file's"
