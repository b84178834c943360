#!/bin/sh
# Makes the README's pictures of the program in a terminal: build/ansiscope
# run in an 80 x 25 xterm on a virtual X server, the window taken with xwd
# and written as PNG by netpbm:
#   doc/terminal-main-menu.png   the main menu, as `make run` opens it
#   doc/terminal-welcome.png     samples/welcome.ans, held at its end
# Needs the program built (make run) and the Debian packages xvfb, xauth,
# xterm, xfonts-base, x11-apps, netpbm and fonts-dejavu-core.
#   sh scripts/terminal-pictures.sh
set -eu
cd "$(dirname "$0")/.."
for tool in xvfb-run xterm xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "terminal-pictures: $tool is needed" >&2; exit 1; }
done
[ -x build/ansiscope ] || { echo "terminal-pictures: build/ansiscope is not built (make run)" >&2; exit 1; }

# take NAME ARGUMENT...: ansiscope ARGUMENT... in samples/, pictured after
# it has had three seconds to draw.
take() {
  name=$1
  shift
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    out=$1
    shift
    xterm -title ansiscope -geometry 80x25+0+0 -fa "DejaVu Sans Mono" -fs 13 -bg black -fg grey90 \
      +sb -b 0 -bw 0 -u8 -e sh -c "cd samples && TERM=xterm-256color exec ../build/ansiscope \"\$@\"" sh "$@" &
    terminal=$!
    sleep 3
    xwd -silent -name ansiscope | xwdtopnm 2>/dev/null | pnmtopng > "$out"
    kill "$terminal"
    wait "$terminal" 2>/dev/null || true
  ' sh "doc/$name.png" "$@"
  [ -s "doc/$name.png" ] || { echo "terminal-pictures: no picture of the terminal was taken" >&2; exit 1; }
  echo "doc/$name.png"
}

take terminal-main-menu
take terminal-welcome welcome.ans
