# What the program loads, read from /proc/PID/maps of the running process:
# the libraries of the sound, the window, the modules and the child's
# screen, and of the archives, are loaded when those are first needed, not
# by the dynamic linker at start. The pictures from the command line load
# none of them; the menu neither libopenmpt, libvterm nor libarchive, and SDL
# only once its first frame is on the screen, when the sound opens. (mod, execute and the window tests check
# that a module, a child and the window load theirs and work.)

export SDL_AUDIODRIVER=dummy

# --png on a batch long enough to be looked at while it works: its maps are
# read over and over until it ends, each reading after its first picture.
batch="$work/batch"
mkdir -p "$batch" "$work/batch-out"
for k in $(seq 1 1500); do cp "$art/sunrise.ans" "$batch/art$k.ans"; done
"$program" --png --out "$work/batch-out" "$batch"/*.ans 2>"$work/batch.err" &
png_pid=$!
readings=0
: > "$work/png-named"
while kill -0 "$png_pid" 2>/dev/null; do
  if [ -n "$(ls "$work/batch-out")" ] && cat "/proc/$png_pid/maps" > "$work/png-maps" 2>/dev/null &&
    [ -s "$work/png-maps" ] && kill -0 "$png_pid" 2>/dev/null; then
    readings=$((readings + 1))
    for lib in libSDL2 libopenmpt libvterm libarchive; do
      maps_name "$png_pid" "$lib" && cat "$work/maps-named" >> "$work/png-named"
    done
  fi
  sleep 0.005
done
wait "$png_pid"
code=$?
[ "$code" = 0 ] && [ "$(ls "$work/batch-out" | wc -l)" = 1500 ] && pass "--png makes its 1500 pictures" ||
  fail "--png ended with code $code and $(ls "$work/batch-out" | wc -l) pictures: $(head -n 3 "$work/batch.err")"
if [ "$readings" = 0 ]; then
  fail "--png ended before its maps could be read while it worked"
elif [ -s "$work/png-named" ]; then
  fail "--png, while it works, has loaded: $(sort -u "$work/png-named" | tr '\n' ' ')"
else
  pass "--png loads neither SDL, libopenmpt, libvterm nor libarchive ($readings readings while it worked)"
fi

# --version and --help run to their end: what the dynamic linker loads for
# them is what the program file needs, which names none of the three.
for option in --version --help; do
  "$program" "$option" > "$work/option.out" && [ -s "$work/option.out" ] && pass "$option answers" ||
    fail "$option gives no answer"
done
if python3 - "$program" > "$work/needed" <<'PY'
import struct, sys
# The program file's DT_NEEDED entries, read from its dynamic section.
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"\x7fELF" and data[4] == 2, "not a 64-bit ELF file"
phoff, = struct.unpack_from("<Q", data, 0x20)
phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
shoff, = struct.unpack_from("<Q", data, 0x28)
dynamic = strtab_addr = None
loads = []
for i in range(phnum):
    kind, _, offset, vaddr, _, filesz = struct.unpack_from("<IIQQQQ", data, phoff + i * phentsize)
    if kind == 1:
        loads.append((vaddr, offset, filesz))
    if kind == 2:
        dynamic = (offset, filesz)
def file_offset(addr):
    for vaddr, offset, size in loads:
        if vaddr <= addr < vaddr + size:
            return addr - vaddr + offset
    raise SystemExit("an address outside the file")
needed = []
for at in range(dynamic[0], dynamic[0] + dynamic[1], 16):
    tag, value = struct.unpack_from("<qQ", data, at)
    if tag == 1:
        needed.append(value)
    if tag == 5:
        strtab_addr = value
strtab = file_offset(strtab_addr)
for name in needed:
    end = data.index(b"\0", strtab + name)
    print(data[strtab + name:end].decode())
PY
then
  grep -E 'SDL|openmpt|vterm|archive' "$work/needed" > "$work/needed-named" &&
    fail "the program file needs $(tr '\n' ' ' < "$work/needed-named")" ||
    pass "the program file needs none of SDL, libopenmpt, libvterm and libarchive ($(tr '\n' ' ' < "$work/needed"))"
else
  fail "the program file's needed libraries could not be read"
fi

# The menu: neither the modules', the child's nor the archives' library,
# and SDL once the sound has opened behind the first frame.
menu_up() { wait_for 10 row_has "$1" 7 "Change Directory"; }
start menu 80 25
if menu_up menu; then
  menu_pid=$(cat "$work/menu/pid")
  for lib in libopenmpt libvterm libarchive; do
    maps_name "$menu_pid" "$lib" && fail "the menu has loaded $(cat "$work/maps-named")" ||
      pass "the menu has not loaded $lib"
  done
  wait_for 10 maps_name "$menu_pid" libSDL2 && pass "SDL is loaded behind the menu, for the sound" ||
    fail "the menu never loads SDL for its sound"
  leave_program menu
  wait_for 5 ended menu && [ "$(cat "$work/menu/rc")" = 0 ] && pass "the menu ends as usual" ||
    fail "the menu did not end with code 0"
else
  fail "no menu; the pane shows:"
  show_pane menu
fi

# SDL is not loaded before the first frame of the menu is on the terminal.
# A look at the maps at some moment would race the program; the order is
# read from strace's record of one run instead: the write that carries the
# menu's text ends before SDL's file is opened. The opening is on another
# thread, started after that write returned, so the order in the record is
# the order of the events, whatever the machine's speed.
if command -v strace > /dev/null; then
  cat > "$work/traced.sh" <<TRACED
#!/bin/sh
# LeakSanitizer cannot look at a process under ptrace: a sanitizer build
# runs here without its leak check.
ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0" exec strace -f -qq -s 1000000 -o "$work/menu-trace" -e trace=write,openat "$program"
TRACED
  chmod +x "$work/traced.sh"
  mkdir -p "$work/traced"
  tmux_ new-session -d -s traced -x 80 -y 25 -c "$art" "$work/pane.sh '$work/traced' '$work/traced.sh'"
  if menu_up traced && wait_for 10 grep -q 'libSDL2[^"]*\.so' "$work/menu-trace"; then
    leave_program traced
    wait_for 5 ended traced
    # The record's lines, in order: a write that was interrupted by another
    # thread's line ends on its own "resumed" line of the same process id.
    if python3 - "$work/menu-trace" > "$work/trace-order" <<'PY'
import re, sys
frame_done = sdl_opened = None
pending = {}  # process id -> whether its unfinished write carries the menu
for number, line in enumerate(open(sys.argv[1], errors="replace"), 1):
    # strace puts the process id in front once there is more than one.
    pid, call = re.match(r"(\d+ +)?(.*)", line).groups()
    if call.startswith("write(") and "Change Directory" in call:
        if "<unfinished ...>" in call:
            pending[pid] = True
        elif frame_done is None:
            frame_done = number
    elif call.startswith("<... write resumed>") and pending.pop(pid, False) and frame_done is None:
        frame_done = number
    elif call.startswith("openat(") and re.search(r'libSDL2[^"]*\.so', call) and sdl_opened is None:
        sdl_opened = number
print(f"menu written at line {frame_done}, SDL opened at line {sdl_opened}")
sys.exit(0 if frame_done is not None and sdl_opened is not None and frame_done < sdl_opened else 1)
PY
    then
      pass "SDL is loaded only after the menu's first frame is written ($(cat "$work/trace-order"))"
    else
      fail "SDL is loaded before the menu's first frame is written: $(cat "$work/trace-order")"
    fi
  else
    fail "no menu with SDL loaded behind it under strace; the pane shows:"
    show_pane traced
  fi
else
  fail "strace is not installed (debian-packages-tests.txt): the order of the first frame and SDL's loading is unchecked"
fi

finish
