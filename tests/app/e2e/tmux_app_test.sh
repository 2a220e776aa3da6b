#!/usr/bin/env bash
# The program as a person uses it, in a tmux pane on a fresh directory: the
# start creates the files and shows the main menu, items are added, changed
# and deleted with the total following, the inventory is printed to a file,
# the program ends with 0 and the terminal as it was; the data tool then
# finds the files sound and exports exactly the items typed.
# usage: tmux_app_test.sh VELMORA VELMORA_TOOL
. "$(dirname "$0")/tmux_session.sh" app "$1" "$2"

# --- the main menu
see "Version 1.3"
for f in INVENTOR VCR_TAPE MAGS AUTO PHONE C_CARDS WATER GAS TELEPHON ELECT SPECIAL; do
    [ -f "$data/$f.DAT" ] && [ -f "$data/$f.K01" ] || fail "$f.DAT and $f.K01 not created"
done

coloured=$(t capture-pane -p -e -t app)
grep -q $'\e\\[[0-9;]*38;5;83m[^\e]*Auto Repair' <<<"$coloured" || fail "Auto Repair not light green"
grep -q $'\e\\[[0-9;]*38;5;203m[^\e]*Exit' <<<"$coloured" || fail "Exit not light red"
grep -q $'\e\\[[0-9;]*38;5;207m[^\e]*VCR  Tapes' <<<"$coloured" || fail "VCR Tapes not light magenta"

# --- the empty inventory opens the add form at once
keys Enter
see "New Item Data Entry Window"
add_item() {  # date digits, maker, model, description, serial, warranty, cost
    field "$1"; field "$2"; field "$3"; field "$4"; field "$5"; field "$6"; field "$7"
    keys Enter  # extended warranty date
    keys Enter  # its months: the record is added
}
add_item 011520 ACME M-100 TOASTER SN1 012 100.00
see "Inventory Update List"
see "TOASTER"
total() { at 24 57 10; }
[ "$(total)" = "    100.00" ] || fail "total after the first item: '$(total)'"

keys Insert
see "Record will be Added"
add_item 021521 BRIGHT L-7 LAMP SN2 006 20.50
see "LAMP"
keys Insert
see "Record will be Added"
add_item 031522 COOLCO F-1 FAN SN3 024 5.25
see "FAN"
[ "$(total)" = "    125.75" ] || fail "total after three items: '$(total)'"

# The toaster's cost from 100.00 to 250.00: the total moves by 150.00.
keys Home
keys Enter
see "Record will be Changed"
# A window made too small asks for a larger one; at 80 x 25 again the form
# is all there and the cursor shows in the next field.
[ "$(pane '#{cursor_flag}')" = 1 ] || fail "no cursor in the date field"
t resize-window -t app -x 60 -y 20
see "Please make the window at least 80 x 25 (it is 60 x 20)."
[ "$(pane '#{cursor_flag}')" = 0 ] || fail "a cursor on the request for a larger window"
t resize-window -t app -x 80 -y 25
see "Record will be Changed"
keys Enter
[ "$(pane '#{cursor_flag}')" = 1 ] || fail "no cursor in the maker's field after the resize"
for _ in 1 2 3 4 5; do keys Enter; done
field 250.00
keys Enter
keys Enter
sleep 0.3
see "250.00"
[ "$(total)" = "    275.75" ] || fail "total after the change: '$(total)'"

# The fan deleted: its cost leaves the total.
keys End
keys Delete
see "Press Enter to Delete"
keys Enter
sleep 0.3
screen | grep -q "FAN" && fail "the fan is still listed"
[ "$(total)" = "    270.50" ] || fail "total after the delete: '$(total)'"

# Esc on a form leaves the total as it was.
keys Insert
see "Record will be Added"
keys Escape
sleep 0.3
[ "$(total)" = "    270.50" ] || fail "total after a cancelled form: '$(total)'"

# --- F5 prints the inventory to the printer file
keys F5
for _ in $(seq 1 50); do [ -s "$work/printout.txt" ] && break; sleep 0.1; done
today=$(date +%m/%d/%y | sed "s/^0/ /")
pad() { printf '%-*s' "$2" "$1"; }
{
    printf '   %s%s%s%s\n\r' "$(pad 'Household VELMORA' 30)" "$(pad 'ITEM INVENTORY' 27)" "$(pad 'as of' 6)" "$today"
    printf '   %s\r\n\n\r' "$(printf '.%.0s' $(seq 1 76))"
    printf ' %s%s%s\n\r' "$(pad Description 36)" "$(pad 'Manufactures Name' 26)" 'Date Purch. War.'
    printf '%s%s%s%s\r\n\n\r' "$(pad '' 26)" "$(pad Cost 11)" "$(pad 'Model Number' 19)" 'Serial Number'
    printf ' %s  %s  %s  %s\n\r' "$(pad TOASTER 34)" "$(pad ACME 26)" " 1/15/20" " 12"
    printf '%s   250.00     %s %s\r\n\n\r' "$(pad '' 23)" "$(pad M-100 18)" "$(pad SN1 18)"
    printf ' %s  %s  %s  %s\n\r' "$(pad LAMP 34)" "$(pad BRIGHT 26)" " 2/15/21" "  6"
    printf '%s    20.50     %s %s\r\n\n\r' "$(pad '' 23)" "$(pad L-7 18)" "$(pad SN2 18)"
    printf '\r\r'
    printf '\n%.0s' $(seq 1 49)
    printf '\r\n\r\f\r'
} > "$work/expected.txt"
cmp "$work/printout.txt" "$work/expected.txt" || {
    fail "the printout differs from the expected bytes"
    diff <(cat -A "$work/printout.txt") <(cat -A "$work/expected.txt") | head -20
}

# --- Esc and Esc leave the program: exit code 0, the terminal as it was
keys Escape
keys Escape
ended

# --- the data tool finds exactly the items typed
"$tool" -C "$data" export INVENTOR > "$work/export.csv" 2>&1 || fail "velmora-tool export"
cat > "$work/expected.csv" <<'CSV'
INV:DATE_PURCH,INV:MANU_NAME,INV:MODEL_NO,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:EXTWARRDATE,INV:EXTWARRANTY,INV:COST
2020-01-15,ACME,M-100,TOASTER,SN1,12,,0,250.00
2021-02-15,BRIGHT,L-7,LAMP,SN2,6,,0,20.50
CSV
diff <(tr -d '\r' < "$work/export.csv") "$work/expected.csv" || fail "the export differs from the items typed"

[ "$failures" = 0 ] && echo "tmux application test: all checks passed"
exit "$failures"
