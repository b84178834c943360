# Long names that share their start: the list tells every one apart, in
# name order without regard to case, and the bottom edge of the list's frame
# shows the full name of the highlighted entry, following the highlight.
# Names that all share a long start show what follows it, the start once
# on the top edge.

names="$work/names/art"  # the pane keeps its own files in $work/names
mkdir -p "$names"
long=art_the_first_light_of_a_long_morning_over_the_harbour_at_dawn.ans
# Written out of order, so that neither the order of writing nor a byte
# order gives the list's.
for name in b.ans Art_the_fog.ans art_the_first_light.ans "$long" art_the_end.ans art_the_final_word.ans \
  art_the_fast_light.ans; do
  printf '\033[0m%s\r\n' "$name" > "$names/$name"
done
in_order=(art_the_end.ans art_the_fast_light.ans art_the_final_word.ans art_the_first_light.ans "$long"
  Art_the_fog.ans b.ans)
shown="art_~end.ans art_th~1.ans art_~ord.ans art_th~2.ans art_~awn.ans Art_~fog.ans b.ans"

# The twelve cells of the first list column, rows 2 to 8, blanks dropped.
list_entries() {
  look names "$work/names/look" &&
    cells text "$work/names/look" 3 14 2 3 4 5 6 7 8 | sed 's/ *$//' | paste -sd ' '
}
list_is() { [ "$(list_entries)" = "$1" ]; }
# The label on the frame's bottom edge: "╡ NAME ╞" from column 3, in
# yellow on blue.
full_name_is() {
  row_has names 22 "╚═╡ $1 ╞═" && looks_like names 22 5 $((4 + ${#1})) 14 1 -
}

start names 80 25 "$names"
wait_for 10 row_has names 7 "Change Directory" || { fail "no menu in the names pane:"; show_pane names; }
tmux_ send-keys -t names F3
if wait_for 5 pane_has names "Select a File" && wait_for 5 list_is "$shown"; then
  pass "names sharing their start show apart, in name order: $shown"
else
  fail "the list of names sharing their start shows \"$(list_entries)\", not \"$shown\":"
  show_pane names
fi
distinct=$(list_entries | tr ' ' '\n' | tr '[:upper:]' '[:lower:]' | sort -u | wc -l)
if [ "$distinct" = 7 ]; then pass "no two of the 7 entries look alike"; else
  fail "only $distinct of the 7 entries look apart"
fi

# Down moves the highlight one entry on: to entry 2, then on to entry 5.
downs=0
for entry in 1 2 5; do
  while [ $downs -lt $((entry - 1)) ]; do
    tmux_ send-keys -t names Down
    downs=$((downs + 1))
  done
  name=${in_order[$((entry - 1))]}
  if wait_for 5 full_name_is "$name"; then
    pass "entry $entry highlighted: its full name $name stands under the list"
  else
    fail "entry $entry highlighted: the edge under the list does not show $name:"
    show_pane names
  fi
done

tmux_ send-keys -t names Escape
wait_for 5 row_has names 7 "Change Directory" && leave_program names
check_restored names 0 "Esc on the menu after the list of long names"

# Names that all share a long start: the entries show what follows it, and
# the start stands once on the frame's top edge.
shared="$work/shared/art"
mkdir -p "$shared"
for name in x84_default_art_newuser.ans x84_default_art_goodbye.ans x84_default_art_message_area_header.ans \
  x84_default_art_greetins.ans x84_default_art_message_area_footer.ans; do
  printf '\033[0m%s\r\n' "$name" > "$shared/$name"
done
shared_shown="goodbye.ans greetins.ans mess~ter.ans mess~der.ans newuser.ans"
shared_entries() {
  look shared "$work/shared/look" &&
    cells text "$work/shared/look" 3 14 2 3 4 5 6 | sed 's/ *$//' | paste -sd ' '
}
shared_is() { [ "$(shared_entries)" = "$1" ]; }

start shared 80 25 "$shared"
wait_for 10 row_has shared 7 "Change Directory" || { fail "no menu in the shared pane:"; show_pane shared; }
tmux_ send-keys -t shared F3
if wait_for 5 pane_has shared "Select a File" && wait_for 5 shared_is "$shared_shown"; then
  pass "names sharing a long start show what follows it: $shared_shown"
else
  fail "the list of names sharing x84_default_art_ shows \"$(shared_entries)\", not \"$shared_shown\":"
  show_pane shared
fi
if row_has shared 1 "╔═╡ x84_default_art_... ╞══════╡ Select a File ╞═" &&
  looks_like shared 1 5 23 14 1 -; then
  pass "the start they share stands once on the top edge, in the title's colours"
else
  fail "the top edge does not show the shared start x84_default_art_...:"
  show_pane shared
fi
tmux_ send-keys -t shared Escape
wait_for 5 row_has shared 7 "Change Directory" && leave_program shared
check_restored shared 0 "Esc on the menu after the list of names sharing a start"
