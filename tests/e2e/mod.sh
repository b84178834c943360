# Background music as a user meets it: F6, Play, the sample module, the
# device menu, the two prompts; the module is heard (SDL's disk driver
# writes what the program plays to a file) while the menu and a display
# are used; F9 changes its volume as it plays; F6, "S" stops it. Without a
# real device the menu offers the speaker only; "No sound" ends the program
# with exit code 1; a text file named .mod is "Not a mod".

music="$work/music"
mkdir -p "$music"
cp "$here/../../samples/lantern.mod" "$music/"
cp "$art/welcome.ans" "$music/"
printf 'this is only text\r\n%.0s' $(seq 200) > "$music/words.mod"

# loudest FILE SECONDS: the loudest sample of the last SECONDS of the raw
# 48000 Hz stereo 16-bit sound; -1 while the file holds less than that.
loudest() {
  python3 - "$1" "$2" <<'PY'
import array, os, sys
path, seconds = sys.argv[1], float(sys.argv[2])
want = int(48000 * seconds) * 4
size = os.path.getsize(path) if os.path.exists(path) else 0
if size < want:
    print(-1)
    sys.exit()
with open(path, "rb") as f:
    f.seek(size - want - size % 4)
    data = array.array("h", f.read(want))
print(max((abs(v) for v in data), default=0))
PY
}
heard() { [ "$(loudest "$1" 0.3)" -gt 300 ]; }
silent() { [ "$(loudest "$1" 0.3)" -eq 0 ]; }

menu_up() { wait_for 10 row_has "$1" 7 "Change Directory"; }

# play_module NAME DEVICE-KEY: F6, Play, the first name of the list, the
# device, Enter at both prompts; true once the menu is back.
play_module() {
  tmux_ send-keys -t "$1" F6
  wait_for 5 pane_has "$1" "[P]lay" || { fail "F6 does not open the MOD dialog"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" p
  wait_for 5 pane_has "$1" "Pg." || { fail "Play does not open the module list"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" Enter
  wait_for 5 pane_has "$1" "Select an output device :" || { fail "no device menu"; show_pane "$1"; return 1; }
  look "$1" "$work/$1/devices"
  tmux_ send-keys -t "$1" "$2"
  wait_for 5 pane_has "$1" "Sampling Rate[<CR>=14000=Norm]-=>" || { fail "no rate prompt"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" Enter
  wait_for 5 pane_has "$1" "DO you want MOD to play forever[<CR>=Y/N]?-=>" || { fail "no loop prompt"; show_pane "$1"; return 1; }
  tmux_ send-keys -t "$1" Enter
  menu_up "$1"
}

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/sound.raw"
start mod 80 25 "$music"
if menu_up mod && play_module mod h; then
  grep -qF "h.    Sound Blaster   (220)" "$work/mod/devices" && grep -qF "a.    PC Speaker" "$work/mod/devices" \
    && pass "with a real device the menu offers the speaker and the Sound Blaster" \
    || fail "the device menu with a real device: $(cat "$work/mod/devices")"
  if wait_for 5 heard "$SDL_DISKAUDIOFILE"; then pass "the module is heard once the menu is back"; else fail "the module is not heard"; fi
  maps_name "$(cat "$work/mod/pid")" libopenmpt && pass "libopenmpt is loaded once a module plays" ||
    fail "a module plays without libopenmpt in the process's maps"
  # A display while it plays.
  tmux_ send-keys -t mod F3
  wait_for 5 pane_has mod "Select a File" && tmux_ send-keys -t mod Enter
  sleep 1
  if heard "$SDL_DISKAUDIOFILE"; then pass "the music goes on during a display"; else fail "the music stopped during a display"; fi
  tmux_ send-keys -t mod Escape
  sleep 0.3
  tmux_ send-keys -t mod Escape
  menu_up mod || fail "the menu does not come back after the display"
  # F9 while it plays: Home and Enter silence it, End and Enter bring it back.
  tmux_ send-keys -t mod F9
  wait_for 5 pane_has mod "VOLUME" || fail "F9 does not open the volume dialog"
  tmux_ send-keys -t mod Home
  sleep 0.3
  tmux_ send-keys -t mod Enter
  menu_up mod
  if wait_for 3 silent "$SDL_DISKAUDIOFILE"; then pass "F9 at 0 % silences the module"; else fail "F9 at 0 % leaves it sounding"; fi
  tmux_ send-keys -t mod F9
  wait_for 5 pane_has mod "VOLUME" && tmux_ send-keys -t mod End
  sleep 0.3
  tmux_ send-keys -t mod Enter
  menu_up mod
  if wait_for 3 heard "$SDL_DISKAUDIOFILE"; then pass "F9 at 100 % brings it back while it plays"; else fail "F9 at 100 % does not bring the music back"; fi
  # F6, S stops it.
  tmux_ send-keys -t mod F6
  wait_for 5 pane_has mod "[S]top" && tmux_ send-keys -t mod s
  menu_up mod
  if wait_for 3 silent "$SDL_DISKAUDIOFILE"; then pass "F6, S stops the music"; else fail "F6, S does not stop the music"; fi
else
  fail "the module does not start; the pane shows:"
  show_pane mod
fi
leave_program mod
check_restored mod 0 "Exit, Y on the menu after the music"

# Without a real device: the speaker only, and Ctrl-C while it plays.
tmux_ set-environment -g SDL_AUDIODRIVER dummy
start quiet 80 25 "$music"
if menu_up quiet && play_module quiet a; then
  if grep -qF "a.    PC Speaker" "$work/quiet/devices" && ! grep -qF "Sound Blaster" "$work/quiet/devices"; then
    pass "without a device the menu offers the speaker, not the Sound Blaster"
  else
    fail "the device menu without a device: $(cat "$work/quiet/devices")"
  fi
else
  fail "the module does not start without a device; the pane shows:"
  show_pane quiet
fi
tmux_ send-keys -t quiet C-c
check_restored quiet 255 "Ctrl-C while a module plays"

# "No sound" ends the program.
start nosound 80 25 "$music"
if menu_up nosound; then
  tmux_ send-keys -t nosound F6
  wait_for 5 pane_has nosound "[P]lay" && tmux_ send-keys -t nosound p
  wait_for 5 pane_has nosound "Pg." && tmux_ send-keys -t nosound Enter
  wait_for 5 pane_has nosound "Select an output device :" && tmux_ send-keys -t nosound p
fi
check_restored nosound 1 "No sound in the device menu"

# A text file named .mod: "Not a mod", nothing plays, the menu comes back.
start words 80 25 "$music"
if menu_up words; then
  tmux_ send-keys -t words F6
  wait_for 5 pane_has words "[P]lay" && tmux_ send-keys -t words p
  wait_for 5 pane_has words "Pg." && tmux_ send-keys -t words Down
  sleep 0.3
  tmux_ send-keys -t words Enter
  wait_for 5 pane_has words "Select an output device :" && tmux_ send-keys -t words a
  wait_for 5 pane_has words "Sampling Rate" && tmux_ send-keys -t words Enter
  wait_for 5 pane_has words "play forever" && tmux_ send-keys -t words Enter
  if wait_for 3 row_has words 16 "Not a mod"; then pass "a text file named .mod is Not a mod"; else fail "no Not a mod for a text file"; show_pane words; fi
  menu_up words || fail "the menu does not come back after Not a mod"
fi
leave_program words
check_restored words 0 "Exit, Y after Not a mod"
