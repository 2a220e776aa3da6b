#!/usr/bin/env bash
# Every item of the main menu left to the other walks, in a tmux pane on a
# fresh directory: tapes, magazines, auto repairs, phone list and credit
# cards each open their add form on the empty file, take one record typed
# through it, show it in their list and go back to the menu with Esc; the
# help, future-additions and credits windows open and close leaving the menu
# as it was. Esc ends the program with 0 and the terminal as it was; the data
# tool finds the files sound and exactly the records typed.
# usage: tmux_menu_walk_test.sh VELMORA VELMORA_TOOL
. "$(dirname "$0")/tmux_session.sh" walk "$1" "$2"

# Typed into one field after another, each ended by Enter ("" only Enter).
fill() {
    for text; do
        [ -n "$text" ] && t send-keys -t app -l "$text"
        t send-keys -t app Enter
    done
    sleep 0.15
}
# Waits until the text has left the screen.
not_shown() { ! shows "$1"; }
gone() { until_so "still on the screen: '$1'" not_shown "$1"; }
# Esc from a list: the main menu's text again, as it first stood.
menu_shown() { [ "$(screen)" = "$menu" ]; }
leave_list() {
    keys Escape
    until_so "Esc did not lead back to the main menu" menu_shown
}

see "Version 1.3"
menu=$(screen)

# --- VCR tapes (one down from Household); F1 in the movie type is its help
keys Down Enter
see "VCR Tape New/Update File"
see "Record will be Added"
fill 007
keys F1
see "Type the kind of movies the tape holds"
keys Escape
gone "Type the kind of movies the tape holds"
fill HORROR 062590 "THE BIRDS" PG13 062490
keys Right Enter  # recorded from: Tape
fill "" "" "" "" "" "" "" "" "" "" "" ""  # movies 2 to 4 left empty
keys Right Enter  # 4 hour mode
keys Enter        # stereo: YES as shown
keys Right Enter  # Dolby: NO; the tape is added
see "VCR TAPE INVENTORY"
see "7   HORROR               6/25/90    4    YES     NO"
leave_list

# --- magazine subscriptions (right of the tapes)
keys Right Enter
see "Subscription Update"
see "Record will be Added"
fill 010190 "Popular Mechanics"
keys Right Right Enter  # 24 months; added
gone "Subscription Update"
[ "$(at 8 25 17)" = "Popular Mechanics" ] || fail "magazine row: '$(row 8)'"
leave_list

# --- auto repairs (up from the magazines): the total follows the cost
keys Up Enter
see "Auto Repair List Update"
see "Record will be Added"
fill 031590 FORD 012345 "OIL CHANGE AND FILTER" 1234.56
gone "Auto Repair List Update"
see "FORD     3/15/90  OIL CHANGE AND FILTER"
row_text=$(screen | grep -F "OIL CHANGE AND FILTER")
[[ "$row_text" == *" 12,345 "* ]] || fail "mileage not in the row: '$row_text'"
see 'Total of Repair Bills $  1,234.56'
leave_list

# --- phone list (left and two down): the alternate phone with its extension
keys Left Down Down Enter
see "PHONE LIST"
see "Record will be Added"
fill Smith Anna "1 Main St" Springfield Ohio 45501 5551234567 555987654300042 Neighbour
gone "Press Esc if just viewing this file"
see "Smith             Anna                 (555)-123-4567"
leave_list

# --- credit cards (right of the phone list)
keys Right Enter
see "CREDIT CARD FILE"
see "Record will be Added"
fill VISA
keys Right Enter  # type: Dept
fill "FIRST BANK" "ANNA SMITH" "4111 2222 3333 4444" 123127 7 8005550100 "LOST: 800 555 0199" 0012000
gone "CREDIT CARD FILE"
see "VISA             Dept   4111 2222 3333 4444              12/31/27   12,000"
leave_list

# --- the future-additions window (up to Auto Repair, right), closed with
# Enter; the menu as it was, colours and highlight included
keys Up Up Right
before=$(t capture-pane -p -e -t app)
keys Enter
see "This Window for Future Additions"
see "Press ENTER to Return"
keys Enter
back_to "$before" "the menu after the future-additions window"

# --- the help window (four down: the middle column to its foot)
keys Down Down Down Down
before=$(t capture-pane -p -e -t app)
keys Enter
see "VELMORA HELP WINDOW"
see "Press Enter to Exit"
see "ESC - Always takes you to the next higher level in the program."
see "comments (good or bad) are appreciated and will only help improve the program"
keys Enter
back_to "$before" "the menu after the help window"

# --- the credits line below the boxes
keys Down
before=$(t capture-pane -p -e -t app)
keys Enter
see "Household VELMORA  Version 1.3"
keys Enter
back_to "$before" "the menu after the credits window"

# --- Esc on the menu ends the program: exit code 0, the terminal as it was
keys Escape
ended

# --- the files hold the records as typed
exported() {  # file label, the one record expected as a CSV line
    "$tool" -C "$data" export "$1" > "$work/export.csv" 2>&1 || fail "velmora-tool export $1"
    [ "$(tr -d '\r' < "$work/export.csv" | sed -n 2,\$p)" = "$2" ] || {
        fail "$1 holds other than the record typed"
        cat "$work/export.csv"
    }
}
exported VCR_TAPE "7,1990-06-25,HORROR,THE BIRDS,PG13,1990-06-24,Tape,,,,TV,,,,TV,,,,TV,4,YES,NO"
exported MAGS "1990-01-01,Popular Mechanics,24"
exported AUTO "1990-03-15,FORD,12345,OIL CHANGE AND FILTER,1234.56"
exported PHONE "Smith,Anna,1 Main St,Springfield,Ohio,45501,(555)-123-4567,(555)-987-6543 ext 00042,Neighbour"
exported C_CARDS "VISA,Dept,FIRST BANK,ANNA SMITH,4111 2222 3333 4444,2027-12-31,7,(800) 555-0100,LOST: 800 555 0199,12000"

[ "$failures" = 0 ] && echo "tmux menu walk test: all checks passed"
exit "$failures"
