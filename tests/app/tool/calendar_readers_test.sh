#!/usr/bin/env bash
# The calendars and contacts velmora-tool writes, read back by programs
# that no one here wrote: calcurse imports the special dates and the list
# of what comes due and lists each event on its day; python3-vobject reads
# every vCard of the phone list with its fields.
# Usage: calendar_readers_test.sh VELMORA_TOOL
set -euo pipefail
tool=$1
command -v calcurse >/dev/null || { echo "calcurse is missing (see the README's prerequisites)"; exit 1; }
/usr/bin/python3 -c 'import vobject' || { echo "python3-vobject is missing (see the README's prerequisites)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
mkdir "$data"
fail() { echo "FAIL: $*"; exit 1; }

cat > "$work/special.csv" <<'CSV'
SPE:LASTN,SPE:FIRSTN,SPE:DATES,SPE:COMMENTS
Müller-Lüdenscheid,Jürgen-Björn,02/29/88,"birthday, with cake; and candles"
Lee,Bo,12/25/90,Christmas dinner at the Lees'
Lee,Bo,12/25/90,the same date entered twice
Ng,Al,13/45/90,no such day
Ortiz,Eva,03/01/75,wedding anniversary
CSV
"$tool" -C "$data" import SPECIAL "$work/special.csv" >/dev/null

# calcurse's own listing of one day: the events' texts.
events_on() { calcurse -D "$1" --input-datefmt 4 -Q --from "$2" --days 1 --format-event ' * %m\n' --format-recur-event ' * %m\n' | sed -n 's/^ \* //p'; }
expect_on() {  # calendar-dir day text
    events_on "$1" "$2" | grep -qxF -- "$3" || fail "calcurse shows no '$3' on $2; it shows: $(events_on "$1" "$2")"
}
expect_not_on() {  # calendar-dir day text
    ! events_on "$1" "$2" | grep -qxF -- "$3" || fail "calcurse shows '$3' on $2 as well"
}
expect_none() {  # calendar-dir day
    [ -z "$(events_on "$1" "$2")" ] || fail "calcurse shows '$(events_on "$1" "$2")' on $2, where nothing falls"
}

"$tool" -C "$data" export SPECIAL --format ics > "$work/special.ics" 2> "$work/special.err"
grep -q "Skipped 1 special date" "$work/special.err" || fail "the unreadable date is not counted: $(cat "$work/special.err")"
# CRLF line ends, no line longer than 75 octets, a long summary folded.
[ "$(grep -c $'\r$' "$work/special.ics")" -eq "$(wc -l < "$work/special.ics")" ] || fail "a line of the calendar does not end in CRLF"
LC_ALL=C awk '{ if (length($0) > 76) exit 1 }' "$work/special.ics" || fail "a calendar line is longer than 75 octets"
grep -q '^ ' "$work/special.ics" || fail "the long summary is not folded"
[ "$(grep -c '^BEGIN:VEVENT' "$work/special.ics")" -eq 3 ] || fail "not one event per special date (the same one twice is one)"

cal=$work/calendar
mkdir "$cal"
calcurse -D "$cal" -i "$work/special.ics" >/dev/null
birthday='Jürgen-Björn Müller-Lüdenscheid: birthday, with cake; and candles'
expect_on "$cal" 2027-02-28 "$birthday"
expect_not_on "$cal" 2027-03-01 "$birthday"
expect_on "$cal" 2028-02-29 "$birthday"
expect_none "$cal" 2028-02-28
expect_on "$cal" 2030-12-25 "Bo Lee: Christmas dinner at the Lees'"
expect_on "$cal" 2027-03-01 "Eva Ortiz: wedding anniversary"
expect_none "$cal" 2027-03-02

# The UIDs come from the records' content: a second export gives the same.
"$tool" -C "$data" export SPECIAL --format ics 2>/dev/null > "$work/again.ics"
diff <(grep '^UID' "$work/special.ics") <(grep '^UID' "$work/again.ics") || fail "the UIDs differ between two exports"

# What comes due, as a calendar with an alarm a week before each event.
cat > "$work/cards.csv" <<'CSV'
C_C:CARD_NAME,C_C:CARD_BANK,C_C:CARD_EXP
Visa,Crédit Bank,2027-02-10
CSV
"$tool" -C "$data" import C_CARDS "$work/cards.csv" >/dev/null
"$tool" -C "$data" due --from 2027-02-01 --days 30 --format ics > "$work/due.ics" 2>/dev/null
[ "$(grep -c '^TRIGGER:-P7D' "$work/due.ics")" -eq "$(grep -c '^BEGIN:VEVENT' "$work/due.ics")" ] || fail "an event has no alarm a week before"
due_cal=$work/due-calendar
mkdir "$due_cal"
calcurse -D "$due_cal" -i "$work/due.ics" >/dev/null
expect_on "$due_cal" 2027-02-10 "Card expires: Visa, Crédit Bank"
expect_on "$due_cal" 2027-02-28 "Special date: $birthday"
expect_on "$due_cal" 2027-03-01 "Special date: Eva Ortiz: wedding anniversary"
expect_none "$due_cal" 2028-02-28  # one day each, not yearly
"$tool" -C "$data" due --from 2027-02-01 --days 30 --format ics 2>/dev/null > "$work/due-again.ics"
diff <(grep '^UID' "$work/due.ics") <(grep '^UID' "$work/due-again.ics") || fail "the UIDs of what comes due differ between two runs"

# The phone list as vCards, read back by vobject.
cat > "$work/phone.csv" <<'CSV'
PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_ADDRESS,PHO:PHO_CITY,PHO:PHO_STATE,PHO:PHO_ZIP,PHO:PHO_PHONE,PHO:PHO_PHONE1,PHO:PHO_COMMENTS
Müller,Jürgen,"12 Main St, Apt 4",Springfield,IL,62704,5551234567,555987654300012,"night shift; call late, not early"
Ng,Al,,,,,(000)-555-0199,,
Ortiz,,,,,,,,
CSV
"$tool" -C "$data" import PHONE "$work/phone.csv" >/dev/null
"$tool" -C "$data" export PHONE --format vcf > "$work/phone.vcf"
grep -q '000-0000' "$work/phone.vcf" && fail "a blank phone number is written"
/usr/bin/python3 - "$work/phone.vcf" <<'PY'
import sys, vobject
cards = list(vobject.readComponents(open(sys.argv[1], encoding="utf-8").read()))
assert len(cards) == 3, len(cards)
def tels(card):
    return sorted((t.value, ",".join(t.params.get("TYPE", []))) for t in card.contents.get("tel", []))
m, n, o = cards
assert m.version.value == "4.0"
assert (m.n.value.family, m.n.value.given, m.fn.value) == ("Müller", "Jürgen", "Jürgen Müller"), m.fn.value
a = m.adr.value
assert (a.street, a.city, a.region, a.code) == ("12 Main St, Apt 4", "Springfield", "IL", "62704"), a
assert tels(m) == [("tel:555-123-4567", "home,voice"), ("tel:555-987-6543;ext=12", "voice")], tels(m)
assert m.note.value == "night shift; call late, not early", m.note.value
assert (n.fn.value, tels(n)) == ("Al Ng", [("tel:555-0199", "home,voice")]), (n.fn.value, tels(n))
assert "adr" not in n.contents and "note" not in n.contents
assert (o.fn.value, o.n.value.family, tels(o)) == ("Ortiz", "Ortiz", []), o.fn.value
assert "adr" not in o.contents
PY
echo "calendar and contact readers: all read back"
