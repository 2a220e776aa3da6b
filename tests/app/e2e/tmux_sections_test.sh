#!/usr/bin/env bash
# The utilities and special dates sections as a person uses them, in a tmux
# pane on a fresh directory: each of the four bill logs opens, a water bill
# goes through the form into the list with its averages, a special date is
# added and found again in both views, the special dates menu comes back
# from each view where it stood, the list is printed with its page number, the program ends with 0 and the data tool finds the files sound.
# velmora starts in another directory and keeps its files in VELMORA_DIR.
# usage: tmux_sections_test.sh VELMORA VELMORA_TOOL
from_elsewhere=1
. "$(dirname "$0")/tmux_session.sh" sections "$1" "$2"
see "Version 1.3"

# --- utilities: the menu, and each log from it
keys Down Down Down Enter
see "UTILTIES MENU"
keys Enter  # Water Bills: the empty log opens its form
see "Record will be Added"
field 030
field 0190
field 20.00
see "Utilities - Water"
see "01/90"
see '$  20.00'
keys Insert
see "Record will be Added"
field 031
field 0290
field 25.50
see "02/90"
see '$  22.75'
keys Escape
see "UTILTIES MENU"
for log in "Utilities - Gas" "Utilities - Telephone" "Utilities - Electric"; do
    keys Down Enter
    see "Record will be Added"
    keys Escape  # the empty log's form left: back to the menu
    see "UTILTIES MENU"
    screen | grep -qF "$log" && fail "$log still shown"
done
keys Down Enter  # Return
see "Special Dates"

# --- special dates: one record through the form, shown in both views; the
# menu comes back from each view where it stood, over the main menu, and
# Return leaves the main menu as it was
keys Right
main_menu=$(settled)
keys Enter
see "SPECIAL DATES"
see "View by Dates"
dates_menu=$(settled)
keys Enter  # the empty file opens the form
see "Record will be Added"
field Jones
field Tom
field 062590
field Birthday
see "Todays Date :"
see "06/25/90"
see "Jones"
t send-keys -t app -l "06/2"
see "Find : 06/2"
keys Escape
see "View by Last Name"
back_to "$dates_menu" "the special dates menu after the dates view"
keys Down
names_menu=$(settled)
keys Enter
see "Name - Last"
t send-keys -t app -l "JO"
see "Find : JO"
keys Escape
back_to "$names_menu" "the special dates menu after the last-name view"
keys Down Enter  # Print List
for _ in $(seq 1 50); do [ -s "$work/printout.txt" ] && break; sleep 0.1; done
grep -q "06/25/90  Jones" "$work/printout.txt" || fail "the printout misses the record"
grep -q "PAGE   1" "$work/printout.txt" || fail "the printout has no page number"
keys Down Enter  # Return
see "Version 1.3"
back_to "$main_menu" "the main menu after the special dates menu"

# --- Esc leaves the program with 0, the terminal as it was; the files are sound
keys Escape
keys Escape
ended

[ "$failures" = 0 ] && echo "tmux sections test: all checks passed"
exit "$failures"
