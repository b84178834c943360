# Installing: the install rules of the program's own build put the program,
# its manual page and the samples under DESTDIR and PREFIX and nothing else;
# the installed program runs from anywhere, also on its installed samples;
# the manual page renders without a warning; `make uninstall` takes away
# exactly what was installed.

source_dir=$(cd "$here/../.." && pwd)
build_dir=$(dirname "$program")
# A DESTDIR with a blank in it, so that a recipe that splits words shows.
stage="$work/stage area"
prefix=/opt/ansiscope-e2e
root="$stage$prefix"
mkdir -p "$stage"

# What an installation must hold, told from the sources: every piece of
# art of samples/ (not the scripts that made it), the page and the program.
expected_files() {
  local sample
  echo "bin/ansiscope"
  echo "share/man/man1/ansiscope.1"
  for sample in "$source_dir"/samples/*; do
    case $sample in *.ans | *.cap | *.mod | *.zip) echo "share/ansiscope/samples/$(basename "$sample")" ;; esac
  done
}
# The Makefile of the sources, as a user runs it, apart from any make that
# runs this test.
make_in_sources() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" "$@"; }
# Every file and link under the root, as paths relative to it.
files_under() { (cd "$1" 2>/dev/null && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }

if [ ! -f "$build_dir/cmake_install.cmake" ]; then
  fail "there are no install rules beside $program (no cmake_install.cmake in $build_dir)"
elif ! DESTDIR="$stage" cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log" 2>&1; then
  fail "cmake --install fails:"
  sed 's/^/     | /' "$work/install.log"
else
  LC_ALL=C sort <(expected_files) > "$work/expected"
  files_under "$stage" > "$work/everything"
  sed "s|^|${prefix#/}/|" "$work/expected" > "$work/expected_in_stage"
  if cmp -s "$work/expected_in_stage" "$work/everything"; then
    pass "the install puts the program, the manual page and $(grep -c samples/ "$work/expected") samples under DESTDIR and PREFIX, and nothing else"
  else
    fail "the installed files differ from the program, the page and the samples (- missing, + extra):"
    diff -u "$work/expected_in_stage" "$work/everything" | grep '^[-+][^-+]' | sed 's/^/     | /'
  fi
  grep -qx "share/ansiscope/samples/welcome.ans" "$work/expected" && grep -q '\.cap$' "$work/expected" &&
    grep -q '\.mod$' "$work/expected" && pass "the samples hold art, a capture and a module" ||
    fail "the samples lack welcome.ans, a capture or a module: $(tr '\n' ' ' < "$work/expected")"

  same=yes
  for sample in "$source_dir"/samples/*.ans "$source_dir"/samples/*.cap "$source_dir"/samples/*.mod; do
    cmp -s "$sample" "$root/share/ansiscope/samples/$(basename "$sample")" || same="no: $(basename "$sample")"
  done
  [ "$same" = yes ] && pass "every installed sample is its source byte for byte" || fail "an installed sample differs, $same"
  modes=$(stat -c '%A' "$root/bin/ansiscope" "$root/share/man/man1/ansiscope.1" "$root/share/ansiscope/samples/welcome.ans" 2>/dev/null | tr '\n' ' ')
  [ "$modes" = "-rwxr-xr-x -rw-r--r-- -rw-r--r-- " ] && pass "the program is executable for all, the page and samples readable by all" ||
    fail "the installed modes are $modes"
fi

installed="$root/bin/ansiscope"
if [ -x "$installed" ]; then
  # From directories that have nothing of the build or the sources in them.
  elsewhere="$work/elsewhere"
  mkdir -p "$elsewhere"
  want_version=$("$program" --version)
  got_version=$(cd / && "$installed" --version < /dev/null 2> "$work/version.err")
  code=$?
  if [ $code = 0 ] && [ "$got_version" = "$want_version" ] && [ ! -s "$work/version.err" ]; then
    pass "the installed program run from / says '$got_version'"
  else
    fail "the installed --version from / gives code $code, '$got_version', errors '$(cat "$work/version.err")'"
  fi
  (cd "$elsewhere" && "$installed" --help < /dev/null > "$work/help.out" 2> "$work/help.err")
  code=$?
  if [ $code = 0 ] && grep -q '^Usage: ansiscope ' "$work/help.out" && [ ! -s "$work/help.err" ] &&
    cmp -s "$work/help.out" <("$program" --help); then
    pass "the installed program run from another directory prints the usage"
  else
    fail "the installed --help gives code $code, errors '$(cat "$work/help.err")':"
    sed 's/^/     | /' "$work/help.out" | head -n 5
  fi
  # A search path for libraries into the build tree would work only while
  # the build is there.
  if command -v readelf >/dev/null; then
    search=$(readelf -d "$installed" | grep -E 'R(UN)?PATH' || true)
    case $search in
      *"$build_dir"* | *"$source_dir"*) fail "the installed program looks for libraries in the build: $search" ;;
      *) pass "the installed program looks for no library in the build tree" ;;
    esac
  fi

  # The installed program at work, started in its installed samples: the
  # menu, then their list.
  build_program=$program
  program=$installed
  start installed 80 25 "$root/share/ansiscope/samples"
  program=$build_program
  if wait_for 10 row_has installed 7 "Change Directory"; then
    tmux_ send-keys -t installed F3
    if wait_for 5 pane_has installed "welcome.ans" && pane_has installed "sunrise.ans"; then
      pass "the installed program lists its installed samples"
    else
      fail "Display Ansi in the installed samples shows:"
      show_pane installed
    fi
  else
    fail "the installed program shows no menu:"
    show_pane installed
  fi
fi

# The page as man shows it, with every warning of the formatter on: "w"
# is groff's name for them all ("all" leaves out the undefined macros).
page="$root/share/man/man1/ansiscope.1"
if [ -f "$page" ]; then
  if ! command -v man >/dev/null; then
    fail "man is needed to check the manual page (man-db in debian-packages.txt)"
  else
    MANWIDTH=80 MANPAGER=cat PAGER=cat MAN_KEEP_STDERR=1 man --warnings=w -l "$page" < /dev/null \
      > "$work/page.txt" 2> "$work/page.err"
    code=$?
    if [ $code = 0 ] && [ ! -s "$work/page.err" ] && [ -s "$work/page.txt" ]; then
      pass "man renders the installed page with no warning ($(wc -l < "$work/page.txt") lines)"
    else
      fail "man renders the page with code $code and these warnings:"
      sed 's/^/     | /' "$work/page.err" | head -n 20
    fi
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS"; do
      grep -qx "$section" "$work/page.txt" || fail "the page has no section $section"
    done
    # The page tells of the program it came with: its version, and every
    # option that --help names.
    version=$("$program" --version)
    tail -n 1 "$work/page.txt" | grep -qF -- "$version" && pass "the page is of $version" ||
      fail "the page's footer '$(tail -n 1 "$work/page.txt" | tr -s ' ')' does not name $version"
    missing=""
    for option in $("$program" --help | grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z-]*' | tr -d ' ,' | sort -u); do
      grep -qE -- "(^|[^a-zA-Z-])$option([^a-zA-Z-]|\$)" "$work/page.txt" || missing="$missing $option"
    done
    [ -z "$missing" ] && pass "the page tells of every option of --help" || fail "the page lacks the options:$missing"
    found=$(MANPATH="$root/share/man" man -w ansiscope 2>/dev/null)
    [ "$found" = "$page" ] && pass "man finds the page in the installed share/man" ||
      fail "man -w ansiscope with MANPATH $root/share/man finds '$found'"
  fi
fi

# Uninstalling through the Makefile, with files of other programs beside
# the installed ones: only the installed ones go, and the samples' own
# directories with them.
if [ -d "$root" ]; then
  echo other > "$root/bin/other-program"
  echo other > "$root/share/man/man1/other.1"
  if make_in_sources uninstall DESTDIR="$stage" PREFIX="$prefix" > "$work/uninstall.log" 2>&1; then
    left=$(files_under "$stage" | tr '\n' ' ')
    want="${prefix#/}/bin/other-program ${prefix#/}/share/man/man1/other.1 "
    [ "$left" = "$want" ] && pass "make uninstall takes away the installed files and leaves the others" ||
      fail "after make uninstall these are left: $left"
    [ ! -e "$root/share/ansiscope" ] && pass "make uninstall takes away share/ansiscope" ||
      fail "make uninstall leaves $(find "$root/share/ansiscope" | tr '\n' ' ')"
  else
    fail "make uninstall fails:"
    sed 's/^/     | /' "$work/uninstall.log"
  fi

  # A file of the user's own among the samples stays, and so does its
  # directory; a second uninstall finds nothing more to take. PREFIX is
  # left to the Makefile here: /usr/local.
  usual="$stage/usr/local"
  if DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr/local > "$work/install.log" 2>&1; then
    echo mine > "$usual/share/ansiscope/samples/mine.ans"
    (unset PREFIX; make_in_sources uninstall DESTDIR="$stage") > "$work/uninstall.log" 2>&1
    (unset PREFIX; make_in_sources uninstall DESTDIR="$stage") >> "$work/uninstall.log" 2>&1
    code=$?
    left=$(cd "$usual/share/ansiscope" 2>/dev/null && find . ! -type d | tr '\n' ' ')
    [ $code = 0 ] && [ "$left" = "./samples/mine.ans " ] && [ ! -e "$usual/bin/ansiscope" ] &&
      pass "make uninstall, on /usr/local by default, keeps a file of the user's among the samples, and runs again harmlessly" ||
      fail "with a file of the user's among the samples: code $code, left in share/ansiscope: '$left'"
  else
    fail "the second cmake --install fails"
  fi
fi

# A relative PREFIX would put files wherever make happens to run.
if make_in_sources uninstall DESTDIR="$stage" PREFIX=relative/place > "$work/relative.log" 2>&1; then
  fail "make uninstall accepts a relative PREFIX"
else
  pass "make uninstall refuses a relative PREFIX"
fi
