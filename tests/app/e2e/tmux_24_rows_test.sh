#!/usr/bin/env bash
# The program in an 80 x 24 pane, the size most terminals open with: the
# start's rebuild line shows on the pane's last row while a key file is
# rebuilt; then, with a record in every file, the main menu, every section's
# list and add form, the utilities and special dates menus and the help,
# future-additions and credits windows all show without the request for a
# larger window, the menu from its frame's top. Esc ends with exit code 0.
# usage: tmux_24_rows_test.sh VELMORA VELMORA_TOOL
pane_rows=24
E2E_START_LATER=1
import() {  # file label, then the CSV's lines
    local label=$1
    shift
    printf '%s\n' "$@" | "$tool" -C "$data" import "$label" - > /dev/null || fail "import $label"
}
. "$(dirname "$0")/tmux_session.sh" rows24 "$1" "$2"

# A large inventory whose key file is missing: its rebuild lasts long enough to be seen.
awk -v n="${inventory_size:-100000}" 'BEGIN { print "INV:DATE_PURCH,INV:MANU_NAME,INV:ITEM_DESC,INV:SERIAL_NO,INV:COST";
                 for (i = 1; i <= n; ++i) printf "2020-01-01,ACME,ITEM %d,SN%d,%d.50\n", i, i, i }' |
    "$tool" -C "$data" import INVENTOR - > /dev/null || fail "import INVENTOR"
rm -f "$data/INVENTOR.K01"
start

# --- the start: the rebuild line on the pane's last row, then the menu
rebuild_seen=0
for _ in $(seq 1 1000); do
    last=$(row 24)
    [[ "$last" == *"REBUILDING KEY FILES FOR INVENTOR"* ]] && rebuild_seen=1
    [[ "$last" == *"Household VELMORA"* ]] && break
    sleep 0.01
done
[ "$rebuild_seen" = 1 ] || fail "the rebuild line was not on the last row"
see "Version 1.3"
keys Escape
ended

# --- a record in every file, a fresh start
rm -f "$data"/*.DAT "$data"/*.K01
import INVENTOR "INV:DATE_PURCH,INV:MANU_NAME,INV:ITEM_DESC,INV:SERIAL_NO,INV:COST" "2020-01-15,ACME,TOASTER,SN1,100.00"
import VCR_TAPE "VCR:TAPE_NO,VCR:TAPE_NAME,VCR:VCR_ITEM1" "7,HORROR,THE BIRDS"
import MAGS "MAG:SUB_DATE,MAG:MAG_NAME,MAG:SUB_TIME" "1990-01-01,Popular Mechanics,24"
import AUTO "AUT:AUTO_DATE,AUT:CAR,AUT:AUTO_REP,AUT:AUTO_COST" "1990-03-15,FORD,OIL CHANGE,25.00"
import PHONE "PHO:PHO_LNAME,PHO:PHO_FNAME" "Smith,Anna"
import C_CARDS "C_C:CARD_NAME,C_C:CARD_TYPE,C_C:CARD_LIMIT" "VISA,Credit,5000"
for f in WATER GAS TELEPHON ELECT; do
    prefix=${f:0:3}
    import "$f" "$prefix:DAYS,$prefix:BILLING,$prefix:AMOUNT" "30,0190,20.00"
done
import SPECIAL "SPE:LASTN,SPE:FIRSTN,SPE:DATES" "Jones,Ann,062590"
start

# The request for a larger window is never shown; the menu stands from its top.
no_request() { ! shows "Please make the window"; }
fits() { until_so "$1 asks for a larger window" no_request; }
menu_top() { [[ "$(row 1)" == "╔"* ]] && [[ "$(row 24)" == *"Household VELMORA"* ]]; }
on_menu() { until_so "the main menu not shown from its top" menu_top; fits "the main menu"; }
# A list (by its title), its add form, and back to the menu.
section() {  # list title, the key from the menu
    keys Enter
    see "$1"
    fits "the list '$1'"
    keys Insert
    see "Record will be Added"
    fits "the add form of '$1'"
    keys Escape
    gone "Record will be Added"
    keys Escape
    on_menu
}
not_shown() { ! shows "$1"; }
gone() { until_so "still on the screen: '$1'" not_shown "$1"; }

see "Version 1.3"
on_menu
section "Inventory Update List"
keys Down
section "VCR TAPE INVENTORY"
keys Right
section "Subscription Table"
keys Up
section "Auto Repair Window"
keys Left Down Down
section "PHONE LIST"

# --- utilities: each log's list and add form, from its menu
keys Down Enter
see "UTILTIES MENU"
fits "the utilities menu"
for log in Water Gas Telephone Electric; do
    keys Enter
    see "Utilities - $log"
    fits "the $log list"
    keys Insert
    see "Record will be Added"
    fits "the $log add form"
    keys Escape
    gone "Record will be Added"
    keys Escape
    see "UTILTIES MENU"
    keys Down
done
keys Enter  # Return
on_menu

# --- special dates: both lists and the add form
keys Right Enter
see "View by Dates"
fits "the special dates menu"
keys Enter
see "Todays Date :"
fits "the list by dates"
keys Insert
see "Record will be Added"
fits "the special date add form"
keys Escape
gone "Record will be Added"
keys Escape
see "View by Last Name"
keys Down Enter
see "Name - Last"
fits "the list by last name"
keys Escape
see "View by Last Name"
keys Down Down Enter  # Return
on_menu

# --- credit cards, then the three windows
keys Up
section "CREDIT CARD INFORMATION"
keys Up Up Right Enter
see "This Window for Future Additions"
fits "the future-additions window"
keys Enter
on_menu
keys Down Down Down Down
keys Enter
see "VELMORA HELP WINDOW"
fits "the help window"
keys Enter
on_menu
keys Down
keys Enter
see "Household VELMORA  Version 1.3"
fits "the credits window"
keys Enter
on_menu

keys Escape
ended
[ "$failures" = 0 ] && echo "tmux 24 rows test: all checks passed"
exit "$failures"
