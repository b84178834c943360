# Figures, not checks: the CPU the program spends while it waits for a key,
# and how long a large file takes to be drawn with no delay. A slow machine
# prints larger figures; nothing here fails.

# The idle list: a directory of many small files.
mkdir -p "$work/many" "$work/big"
for i in $(seq -w 1 45); do printf '\033[0mfile %s\r\n' "$i" > "$work/many/f$i.ans"; done

# The idle panes wait for 5 s in the background while the checks run.
idle_job=""
measure_idle_start() {
  start idle_menu 80 25
  start idle_list 80 25 "$work/many"
  wait_for 10 row_has idle_menu 7 "Change Directory" || { echo "measure: no menu in the idle pane"; return; }
  wait_for 10 row_has idle_list 7 "Change Directory" && tmux_ send-keys -t idle_list F3
  wait_for 5 pane_has idle_list "Select a File" || { echo "measure: no file list in the idle pane"; return; }
  wait_for 5 test -s "$work/idle_menu/pid" && wait_for 5 test -s "$work/idle_list/pid" || return
  (
    # The menu's first pass and the list's first page are drawn by now;
    # what follows is waiting.
    sleep 0.5
    local menu_pid list_pid menu list began elapsed hz
    menu_pid=$(cat "$work/idle_menu/pid")
    list_pid=$(cat "$work/idle_list/pid")
    menu=$(cpu_ticks "$menu_pid")
    list=$(cpu_ticks "$list_pid")
    began=$(now_ms)
    sleep 5
    menu=$(($(cpu_ticks "$menu_pid") - menu))
    list=$(($(cpu_ticks "$list_pid") - list))
    elapsed=$(($(now_ms) - began))
    hz=$(getconf CLK_TCK)
    awk -v m=$menu -v l=$list -v hz="$hz" -v ms=$elapsed 'BEGIN {
      s = ms / 1000
      printf "idle CPU on the main menu, arrows pulsing: %.1f%% of a core (%d ticks at %d Hz in %.1f s)\n", 100 * m / hz / s, m, hz, s
      printf "idle CPU on the file list, mouse off: %.1f%% of a core (%d ticks at %d Hz in %.1f s)\n", 100 * l / hz / s, l, hz, s
    }' > "$work/idle.figures"
  ) &
  idle_job=$!
}

measure_idle_finish() {
  [ -n "$idle_job" ] || return
  wait "$idle_job"
  while read -r line; do measure "$line"; done < "$work/idle.figures"
  tmux_ kill-session -t idle_menu
  tmux_ kill-session -t idle_list
}

# A file of about 1 MB: the scrolling sample's colourful lines over and
# over, then a marker on the last line.
make_big_file() {
  python3 - "$samples/scroller.ans" "$work/big/big.ans" <<'PY'
import sys
body = open(sys.argv[1], "rb").read().split(b"\x1a")[0]
lines = [l for l in body.split(b"\r\n") if l and b"\x1b[2J" not in l]
out = bytearray()
while len(out) < 1_000_000:
    for l in lines:
        out += l + b"\r\n"
out += b"\x1b[0;1;32mE2E-BIG-FILE-END\r\n\x1a"
open(sys.argv[2], "wb").write(out)
PY
}

measure_big_file() {
  make_big_file
  start big 80 25 "$work/big"
  wait_for 10 row_has big 7 "Change Directory" || { echo "measure: no menu in the big-file pane"; return; }
  tmux_ send-keys -t big F3
  wait_for 5 pane_has big "big.ans" || { echo "measure: big.ans is not listed"; return; }
  local size began ended_at
  size=$(stat -c %s "$work/big/big.ans")
  began=$(now_ms)
  tmux_ send-keys -t big Enter
  # Polled more often than the checks poll: the figure is a few tens of ms.
  local deadline=$((SECONDS + 40))
  ended_at=""
  until [ $SECONDS -ge $deadline ]; do
    if pane_has big "E2E-BIG-FILE-END"; then
      ended_at=$(now_ms)
      break
    fi
    sleep 0.005
  done
  if [ -n "$ended_at" ]; then
    measure "$(awk -v b="$size" -v ms=$((ended_at - began)) 'BEGIN {
      printf "a %d-byte file is drawn to its end with delay 0 in %d ms (%.2f MB/s), Enter to the marker showing", b, ms, b / 1e6 / (ms / 1000) }')"
  else
    measure "a $size-byte file is not drawn to its end within 40 s"
  fi
  tmux_ kill-session -t big
}

measure_idle_start
measure_big_file
measure_idle_finish
