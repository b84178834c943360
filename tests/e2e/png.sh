# Pictures made from the command line: in a pane the terminal is left
# exactly as it was (no alternate screen, no mode, nothing drawn but the
# lines of failures), a long batch shows a progress bar and wipes it, and
# with no terminal at all the pictures are made the same. The pictures are
# read back by python3's zlib, not by the program's own code.

pictures="$work/pictures"
mkdir -p "$pictures"

# check_png FILE WIDTH HEIGHT: a whole 16-colour PNG of that size.
check_png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "no signature"
at, idat, types = 8, b"", []
while at < len(data):
    n, = struct.unpack(">I", data[at:at + 4])
    kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
    assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + n:at + 12 + n])[0], kind
    types.append(kind)
    if kind == b"IHDR":
        w, h, depth, colour = struct.unpack(">IIBB", body[:10])
        assert (w, h, depth, colour) == (width, height, 4, 3), (w, h, depth, colour)
    if kind == b"IDAT":
        idat += body
    at += 12 + n
assert types[0] == b"IHDR" and types[1] == b"PLTE" and types[-1] == b"IEND", types
raw = zlib.decompress(idat)
assert len(raw) == height * (1 + width // 2), len(raw)
PY
}

# The pane: a line before, the command, its exit code, a line after.
cat > "$work/png_pane.sh" <<'PANE'
#!/bin/sh
state=$1
shift
# A Ctrl-C is for the export: the pane's shell only notes it and goes on.
trap : INT
printf 'before\n'
"$@"
echo "rc=$?"
printf 'after'
: > "$state/done"
exec sleep 600
PANE
chmod +x "$work/png_pane.sh"
mkdir -p "$work/quiet"
tmux_ new-session -d -s quiet -x 80 -y 25 -c "$art" \
  "$work/png_pane.sh '$work/quiet' '$program' --png --out '$pictures' welcome.ans scroller.ans missing.ans"
if wait_for 20 test -f "$work/quiet/done"; then
  text=$(tmux_ capture-pane -p -t quiet | sed '/^$/d')
  expected=$(printf 'before\nansiscope: missing.ans: cannot open it: No such file or directory\nrc=1\nafter')
  if [ "$text" = "$expected" ]; then
    pass "in a pane the export writes only its failure's line, and ends with code 1"
  else
    fail "the pane after the export is not as expected:"
    show_pane quiet
  fi
  flags=$(tmux_ display-message -p -t quiet '#{alternate_on} #{cursor_flag} #{cursor_x} #{cursor_y} #{keypad_cursor_flag} #{mouse_any_flag} #{insert_flag}')
  if [ "$flags" = "0 1 5 3 0 0 0" ]; then
    pass "no alternate screen, the cursor shown after the last line, no key, mouse or insert mode"
  else
    fail "the pane's modes after the export: $flags"
  fi
  # The colours of the pane are the plain ones: nothing set a colour.
  look quiet "$work/quiet/look"
  if grep -q $'\033\\[[0-9;]*[1-9][0-9;]*m' "$work/quiet/look"; then
    fail "a colour was set in the pane:"
    sed 's/^/     | /' "$work/quiet/look" | cat -v | head -5
  else
    pass "the pane shows no colour the export set"
  fi
else
  fail "the export in the pane did not end:"
  show_pane quiet
fi
check_png "$pictures/welcome.ans.png" 640 400 && pass "welcome.ans.png is a whole 640 x 400 picture" ||
  fail "welcome.ans.png is not a whole 640 x 400 picture"

# A long batch on a terminal: the bar shows while it runs and is gone after.
batch="$work/batch"
mkdir -p "$batch"
for i in $(seq 1 1500); do cp "$art/welcome.ans" "$batch/art$i.ans"; done
mkdir -p "$work/bar"
# The names are too many for a tmux command: the pane's shell expands them.
cat > "$work/batch.sh" <<BATCH
#!/bin/sh
exec '$program' --png --jobs 1 --out '$pictures' art*.ans
BATCH
chmod +x "$work/batch.sh"
tmux_ new-session -d -s bar -x 80 -y 25 -c "$batch" "$work/png_pane.sh '$work/bar' '$work/batch.sh'"
if wait_for 20 pane_has bar "/1500"; then
  pass "a long batch on a terminal shows its progress"
else
  measure "no progress bar was seen (the batch may have been too quick)"
fi
if wait_for 120 test -f "$work/bar/done"; then
  text=$(tmux_ capture-pane -p -t bar | sed '/^$/d')
  if [ "$text" = "$(printf 'before\nrc=0\nafter')" ]; then
    pass "the progress bar is wiped at the end and the batch ends with code 0"
  else
    fail "the pane after the batch:"
    show_pane bar
  fi
else
  fail "the batch did not end"
fi
[ "$(ls "$pictures" | grep -c '^art.*\.ans\.png$')" = 1500 ] && pass "the batch made 1500 pictures" ||
  fail "the batch made $(ls "$pictures" | grep -c '^art.*\.ans\.png$') pictures, not 1500"

# No terminal at all: standard input, output and error are files, and the
# process has no controlling terminal.
alone="$work/alone"
mkdir -p "$alone"
setsid "$program" --png --out "$alone" --jobs 2 "$art"/*.ans </dev/null >"$work/alone.out" 2>"$work/alone.err"
code=$?
if [ $code = 0 ] && [ ! -s "$work/alone.out" ] && [ ! -s "$work/alone.err" ]; then
  pass "with no terminal the export ends with code 0 and writes nothing to its outputs"
else
  fail "with no terminal: code $code, output '$(cat "$work/alone.out")', errors '$(cat "$work/alone.err")'"
fi
for f in "$art"/*.ans; do
  name=$(basename "$f").png
  if ! cmp -s "$alone/$name" "$pictures/$name" 2>/dev/null && [ -f "$pictures/$name" ]; then
    fail "$name differs between the pane and no terminal"
  fi
done
check_png "$alone/tall50.ans.png" 640 400 && pass "tall50.ans.png is whole without a terminal" ||
  fail "tall50.ans.png is not whole without a terminal"

# Bad input in one batch: a line for each file that fails, the rest drawn,
# no partial picture left.
bad="$work/bad"
mkdir -p "$bad/out" "$bad/folder.ans"
: > "$bad/empty.ans"
mkfifo "$bad/pipe.ans"
# Random bytes after a letter: a Ctrl-Z first (one run in 256) would leave
# nothing to draw.
{ printf x; head -c 100000 /dev/urandom; } > "$bad/random.ans"
truncate -s 200M "$bad/huge.ans"
cp "$art/welcome.ans" "$bad/good.ans"
cp "$art/welcome.ans" "$bad/taken.ans"
echo "not a picture" > "$bad/out/taken.ans.png"
start_ms=$(now_ms)
(cd "$bad" && "$program" --png --out out folder.ans empty.ans pipe.ans random.ans huge.ans good.ans taken.ans \
  </dev/null >"$work/bad.out" 2>"$work/bad.err")
code=$?
measure "a batch with a file of 200 MB took $(( $(now_ms) - start_ms )) ms"
[ $code = 1 ] && pass "a batch with bad files ends with code 1" || fail "a batch with bad files ends with code $code"
for expect in "folder.ans: cannot open it: Is a directory" "empty.ans: it is empty" \
  "pipe.ans: cannot open it: not a regular file" "taken.ans: out/taken.ans.png exists"; do
  grep -qF -- "ansiscope: $expect" "$work/bad.err" && pass "its line says '$expect'" ||
    fail "no line '$expect' in: $(cat "$work/bad.err")"
done
[ "$(wc -l < "$work/bad.err")" = 4 ] && pass "one line for each of the four failures" ||
  fail "the errors are: $(cat "$work/bad.err")"
[ "$(ls -A "$bad/out" | sort | tr '\n' ' ')" = "good.ans.png huge.ans.png random.ans.png taken.ans.png " ] &&
  pass "the good, the random and the huge file are drawn, nothing else is left" ||
  fail "the output directory holds: $(ls -A "$bad/out" | tr '\n' ' ')"
[ "$(cat "$bad/out/taken.ans.png")" = "not a picture" ] && pass "an existing picture is not replaced" ||
  fail "an existing picture was replaced"

# Ctrl-C while a long file is drawn: the run ends as Ctrl-C ends it, and
# the half-made picture under its temporary name goes with it.
mkdir -p "$bad/cut" "$work/cut"
tmux_ new-session -d -s cut -x 80 -y 25 -c "$bad" \
  "$work/png_pane.sh '$work/cut' '$program' --png --out cut --jobs 2 huge.ans good.ans"
temporary_there() { ls -A "$bad/cut" | grep -q '^\.huge\.ans\.png\.'; }
if wait_for 20 temporary_there; then
  tmux_ send-keys -t cut C-c
  if wait_for 20 test -f "$work/cut/done"; then
    pane_has cut "rc=130" && pass "Ctrl-C ends the export with code 130" || { fail "Ctrl-C did not end it with 130:"; show_pane cut; }
    leftover=$(ls -A "$bad/cut" | grep -v '^good\.ans\.png$' | tr '\n' ' ')
    [ -z "$leftover" ] && pass "Ctrl-C leaves no half-made picture" || fail "Ctrl-C left: $leftover"
  else
    fail "Ctrl-C did not end the export"
  fi
else
  measure "the huge file was drawn before its temporary picture was seen"
fi

# The parent of a --jobs run killed alone: its workers end with it, and
# neither finish the pictures they were drawing nor leave their temporary
# files. Each file takes seconds to draw (a gigabyte of holes).
orphans="$work/orphans"
mkdir -p "$orphans/out"
for n in 1 2 3 4; do truncate -s 1G "$orphans/long$n.ans"; done
"$program" --png --out "$orphans/out" --jobs 2 "$orphans"/long?.ans </dev/null >/dev/null 2>"$work/orphans.err" &
parent=$!
drawing() {
  workers=$(pgrep -P "$parent" | tr '\n' ' ')
  [ "$(echo $workers | wc -w)" = 2 ] && ls -A "$orphans/out" | grep -q '^\.'
}
if wait_for 20 drawing; then
  kill -TERM "$parent"
  wait "$parent"
  code=$?
  [ $code = 143 ] && pass "SIGTERM ends the parent of a batch with code 143" || fail "the parent ended with code $code"
  workers_gone() { for worker in $workers; do process_gone "$worker" || return 1; done; }
  if wait_for 10 workers_gone; then
    pass "the workers end with their parent"
  else
    fail "the workers $workers still run 10 s after their parent ended"
    kill -KILL $workers 2>/dev/null
  fi
  left=$(ls -A "$orphans/out" | tr '\n' ' ')
  [ -z "$left" ] && pass "the workers leave no temporary file and draw nothing after their parent ended" ||
    fail "after the parent ended the output directory holds: $left"
else
  fail "the two workers were not seen drawing"
  kill -KILL "$parent" $(pgrep -P "$parent") 2>/dev/null
fi

# Wide art: a file whose SAUCE record says 132 columns is drawn 1056 pixels
# wide, --columns 80 draws it on the PC's screen, and --columns with a
# 40-column mode is a wrong command line.
wide="$work/wide"
mkdir -p "$wide"
python3 - "$wide/wide.ans" <<'PY'
import struct, sys
art = b"\x1b[0;1;33m" + b"X" * 140 + b"\r\n"
record = (b"SAUCE00" + b"wide".ljust(35) + b"ansiscope".ljust(20) + b"tests".ljust(20) + b"20270102"
          + struct.pack("<IBBHHHHBB", 0, 1, 1, 132, 25, 0, 0, 0, 0) + b"IBM VGA".ljust(22, b"\0"))
assert len(record) == 128
open(sys.argv[1], "wb").write(art + b"\x1a" + record)
PY
"$program" --png --out "$wide" "$wide/wide.ans" </dev/null 2>"$work/wide.err"
code=$?
[ $code = 0 ] && [ ! -s "$work/wide.err" ] && check_png "$wide/wide.ans.png" 1056 400 &&
  pass "a file whose record says 132 columns is a 1056 x 400 picture" ||
  fail "the 132-column file: code $code, errors '$(cat "$work/wide.err")'"
"$program" --png --force --columns 80 --out "$wide" "$wide/wide.ans" </dev/null 2>"$work/wide.err" &&
  check_png "$wide/wide.ans.png" 640 400 && pass "--columns 80 draws it on the PC's screen" ||
  fail "--columns 80 did not give a 640 x 400 picture: $(cat "$work/wide.err")"
"$program" --png --force --columns 160 --mode 80x50 --out "$wide" "$art/welcome.ans" </dev/null 2>"$work/wide.err" &&
  check_png "$wide/welcome.ans.png" 1280 400 && pass "--columns 160 in 80x50 widens a file of 80 columns" ||
  fail "--columns 160 --mode 80x50 did not give a 1280 x 400 picture: $(cat "$work/wide.err")"
"$program" --png --force --columns 132 --mode 40x25 --out "$wide" "$art/welcome.ans" </dev/null 2>"$work/wide.err"
code=$?
[ $code = 2 ] && grep -qF -- "--columns cannot go with --mode 40x25" "$work/wide.err" &&
  pass "--columns with --mode 40x25 is a usage error" ||
  fail "--columns with --mode 40x25: code $code, errors '$(cat "$work/wide.err")'"

# A tall scroller of 1 MB, timed.
python3 - "$work/scroll1mb.ans" <<'PY'
import sys
out, i, size = [], 0, 0
while size < 1000000:
    line = "\x1b[0;%dm line %d of the scroller \xdb\xdb\xb0\xb1\xb2\r\n" % (31 + i % 7, i)
    out.append(line); size += len(line); i += 1
open(sys.argv[1], "w", encoding="latin-1").write("".join(out))
PY
start_ms=$(now_ms)
"$program" --png --tall --out "$work" "$work/scroll1mb.ans" 2>"$work/tall.err"
measure "a 1 MB scroller with --tall took $(( $(now_ms) - start_ms )) ms"
grep -qF "the picture ends after 10000 rows" "$work/tall.err" && pass "a canvas of more than 10000 rows says where it ends" ||
  fail "no line about the 10000 rows: $(cat "$work/tall.err")"
check_png "$work/scroll1mb.ans.png" 640 160000 && pass "the tall picture is 10000 rows of 16 lines" ||
  fail "the tall picture is not 640 x 160000"

finish
