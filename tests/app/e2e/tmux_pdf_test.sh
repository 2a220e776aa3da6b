#!/usr/bin/env bash
# PDF printouts as a person makes them, in a tmux pane: the inventory is
# printed with F5 to the printout file, then, with VELMORA_PRINTER=pdf:DIR,
# each F5 makes one PDF whose text, line by line and column by column, is
# the file printout's; the special dates of 60 names print as a PDF of
# three pages, again the same text as its file printout.
# usage: tmux_pdf_test.sh VELMORA VELMORA_TOOL PRINT_PROBE
E2E_START_LATER=1
. "$(dirname "$0")/tmux_session.sh" pdf "$1" "$2"
probe=$(realpath "$3")
if ! "$probe" available || ! command -v pdftotext >/dev/null || ! command -v pdfinfo >/dev/null; then
    echo "tmux PDF test: skipped (no PDF printing in this build, or no pdftotext and pdfinfo)"
    exit 0
fi
export PAPERSIZE=a4
pdfs="$work/pdf"
mkdir -p "$pdfs"

{
    echo "INV:DATE_PURCH,INV:MANU_NAME,INV:MODEL_NO,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:COST"
    echo "2020-01-15,Müller & Söhne,M-100,Kaffeemaschine «Grande»,SN1,12,250.00"
    echo "2021-02-15,BRIGHT,L-7,LAMP ½ watt,SN2,6,20.50"
    echo "2022-03-01,ACME,T-9,TOASTER,SN3,24,1234.56"
} > "$work/items.csv"
{
    echo "SPE:LASTN,SPE:FIRSTN,SPE:DATES,SPE:COMMENTS"
    for i in $(seq 1 60); do printf 'Name%02d,First,%02d/%02d/90,Birthday %d\n' "$i" $((i % 12 + 1)) $((i % 28 + 1)) "$i"; done
} > "$work/special.csv"
"$tool" -C "$data" import INVENTOR "$work/items.csv" >/dev/null || fail "import of the items"
"$tool" -C "$data" import SPECIAL "$work/special.csv" >/dev/null || fail "import of the special dates"

# Prints the inventory with F5 as often as asked, then the special dates.
print_both() {
    see "Version 1.3"
    keys Enter
    see "Inventory Update List"
    for _ in $(seq 1 "$1"); do keys F5; sleep 0.5; done
    keys Escape
    see "Version 1.3"
    if [ "$2" = 1 ]; then
        keys Down Down Down Right Enter
        see "View by Dates"
        keys Down Down Enter  # Print List
        sleep 0.5
        keys Escape
        see "Version 1.3"
    fi
    keys Escape
    ended
}

# --- the file printouts, each in a file of its own
start "$work/inventory.prn"
print_both 1 0
start "$work/special.prn"
print_both 0 1

# --- the same with pdf:DIR, F5 twice
start "pdf:$pdfs"
print_both 2 1
mapfile -t items < <(ls "$pdfs" | grep -E '^ITEM_PRINT-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.pdf$')
mapfile -t dates < <(ls "$pdfs" | grep -E '^PRINT_MES-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.pdf$')
[ "${#items[@]}" = 2 ] || fail "two F5 made ${#items[@]} inventory PDFs: $(ls "$pdfs")"
[ "${#dates[@]}" = 1 ] || fail "the special dates made ${#dates[@]} PDFs: $(ls "$pdfs")"
[ "$(ls "$pdfs" | wc -l)" = 3 ] || fail "more PDFs than printouts: $(ls "$pdfs")"
[ -f "$data/velmora.prn" ] && fail "a PDF printout also wrote velmora.prn"

"$probe" printout "$work/inventory.prn" > "$work/inventory.txt"
"$probe" printout "$work/special.prn" > "$work/special.txt"
grep -q "Müller & Söhne" "$work/inventory.txt" || fail "the file printout lacks the maker"
for f in "${items[@]}"; do
    "$probe" pdf "$pdfs/$f" > "$work/pdf.txt"
    diff "$work/inventory.txt" "$work/pdf.txt" > "$work/diff.txt" || { fail "$f differs from the printout"; head -20 "$work/diff.txt"; }
    [ "$(pdfinfo "$pdfs/$f" | sed -n 's/^Pages: *//p')" = 1 ] || fail "$f is not one page"
done
if [ "${#dates[@]}" = 1 ]; then
    f="$pdfs/${dates[0]}"
    [ "$(pdfinfo "$f" | sed -n 's/^Pages: *//p')" = 3 ] || fail "the special dates PDF has $(pdfinfo "$f" | sed -n 's/^Pages: *//p') pages, not 3"
    [ "$(grep -c $'^\f$' "$work/special.txt")" = 3 ] || fail "the file printout of the special dates is not 3 pages"
    "$probe" pdf "$f" > "$work/pdf.txt"
    diff "$work/special.txt" "$work/pdf.txt" > "$work/diff.txt" || { fail "the special dates PDF differs"; head -20 "$work/diff.txt"; }
    pdftotext -layout "$f" - | grep -q "PAGE   3" || fail "pdftotext finds no page 3 footer"
    pdftotext -layout "$f" - | grep -q "Name60" || fail "pdftotext finds no Name60"
fi

[ "$failures" = 0 ] && echo "tmux PDF test: all checks passed"
exit "$failures"
