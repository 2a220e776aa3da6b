#!/usr/bin/env bash
# Kills imports and the program at random points, then checks what they
# left: no completed change lost, no data file damaged (velmora-tool check;
# a key file left stale is no damage: the next start rebuilds it), every
# staging directory a killed import left named by check and removed by the
# next import.
#
#   bench/crash_run.sh VELMORA VELMORA_TOOL [--imports N] [--program N] [--rows N] [--seed N]
#
# --imports N: kills of `velmora-tool import INVENTOR` of a CSV of --rows
#   rows (default 1000 kills, 60 rows; imports that end before their kill
#   come on top), each at a random moment between its
#   start and a little past the time a whole import takes (timed again every
#   25 imports, as the files grow); an import that ends before its kill is a
#   completed change.
#   The files start afresh every 100 imports.
# --program N: kills of velmora (default 100), running in a tmux pane and
#   adding inventory items through its form; an item shown in the list after
#   its form closed is a completed change. Each kill falls at a random key of
#   the next item's form, or a random moment after its last key. Needs tmux.
# Prints the figures; exits 1 when anything was lost or damaged.
set -u
export LC_ALL=C.UTF-8
velmora=$(realpath "$1")
tool=$(realpath "$2")
shift 2
imports=1000 program=100 rows=60 seed=$$
while [ $# -gt 0 ]; do
    case "$1" in
        --imports) imports=$2; shift 2 ;;
        --program) program=$2; shift 2 ;;
        --rows) rows=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        *) echo "crash_run.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
RANDOM=$seed
work=$(mktemp -d)
sock="velmora-crash-run-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
problems=0
problem() { echo "PROBLEM: $*"; problems=$((problems + 1)); }

# A random fraction of `whole` seconds, from 0 to 1.25 times it.
random_delay() { awk -v w="$1" -v r="$RANDOM" 'BEGIN { printf "%.4f", w * 1.25 * r / 32767 }'; }
now() { date +%s.%N; }
# Lines of check's output that speak of the data file rather than the key
# file or a staging directory.
data_problems() {
    grep -E "data file|record length|data offset|attribute bits|file prefix|descriptors|record slot|first live record is|last live record is|deleted chain|deleted slots|slots are deleted|counts [0-9]+ (keys|fields|pictures)" "$1" |
        grep -vE "velmora-tool rebuild|key file does not describe" || true
}
# Live records of INVENTOR in a directory, read in record order (no key file needed).
records_in() { "$tool" -C "$1" export INVENTOR --record-order > "$work/export.csv" 2>"$work/export.err" || return 1; }

# --- imports
imp="$work/imports"
fresh_files() {
    rm -rf "$imp"
    mkdir -p "$imp"
    "$tool" -C "$imp" rebuild INVENTOR > /dev/null || problem "rebuild of fresh files"
}
csv_for() {  # rows of one import, their serial numbers beginning with its name
    {
        echo "INV:DATE_PURCH,INV:ITEM_DESC,INV:SERIAL_NO,INV:COST"
        seq 1 "$rows" | awk -v k="$1" '{ printf "2020-01-15,Item %d of import %s,%s-%d,%d.25\n", $1, k, k, $1, $1 }'
    } > "$work/import.csv"
}
import_kills=0 completed=0 killed=0 stale_keys=0 staging_left=0 staging_named=0 staging_removed=0 lost=0 damaged=0
whole=0 first_whole=0
if [ "$imports" -gt 0 ]; then
    fresh_files
    csv_for first
    start=$(now)
    "$tool" -C "$imp" import INVENTOR "$work/import.csv" > /dev/null || problem "a first whole import failed"
    whole=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }')
    first_whole=$whole
    fresh_files
fi
k=0
while [ "$killed" -lt "$imports" ]; do
    k=$((k + 1))
    [ $((k % 100)) = 0 ] && fresh_files
    # The time of a whole import, taken again as the files grow: an import not killed.
    if [ $((k % 25)) = 0 ]; then
        csv_for "T$k"
        start=$(now)
        "$tool" -C "$imp" import INVENTOR "$work/import.csv" > "$work/import.out" 2>&1 || { problem "an import not killed failed:"; cat "$work/import.out"; }
        whole=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }')
    fi
    records_in "$imp" || { problem "export before import $k: $(cat "$work/export.err")"; break; }
    before=$(($(wc -l < "$work/export.csv") - 1))
    csv_for "I$k"
    delay=$(random_delay "$whole")
    "$tool" -C "$imp" import INVENTOR "$work/import.csv" > "$work/import.out" 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    { wait "$pid"; } 2>/dev/null
    rc=$?

    import_kills=$((import_kills + 1))
    if [ "$rc" = 0 ]; then completed=$((completed + 1)); else killed=$((killed + 1)); fi
    # what the kill left, as check tells it
    "$tool" -C "$imp" check INVENTOR > "$work/check.txt" 2>&1
    checked=$?
    if [ -n "$(data_problems "$work/check.txt")" ]; then
        damaged=$((damaged + 1))
        problem "import $k: the data file is damaged:"
        cat "$work/check.txt"
    fi
    left=$(find "$imp" -maxdepth 1 -type d -name '.velmora-*' | head -1)
    if [ -n "$left" ]; then
        staging_left=$((staging_left + 1))
        if grep -qF "$(basename "$left")" "$work/check.txt"; then staging_named=$((staging_named + 1)); else problem "import $k left $(basename "$left"), which check does not name"; fi
    fi
    if [ "$checked" != 0 ] && [ -z "$(data_problems "$work/check.txt")" ] && grep -q "key file" "$work/check.txt"; then
        stale_keys=$((stale_keys + 1))
    fi
    records_in "$imp" || { problem "export after import $k: $(cat "$work/export.err")"; break; }
    after=$(($(wc -l < "$work/export.csv") - 1))
    mine=$(grep -c ",I$k-" "$work/export.csv")
    if [ "$rc" = 0 ] && [ "$mine" != "$rows" ]; then
        lost=$((lost + 1))
        problem "import $k ended with 0, yet $mine of its $rows rows are there"
    fi
    if [ "$mine" != 0 ] && [ "$mine" != "$rows" ]; then problem "import $k left $mine of its $rows rows: not all or nothing"; fi
    if [ "$after" != $((before + mine)) ]; then
        lost=$((lost + 1))
        problem "import $k: $before records before, $after after, $mine of them its own"
    fi
    # The next import, not killed, removes a staging directory left behind.
    if [ -n "$left" ]; then
        csv_for "A$k"
        "$tool" -C "$imp" import INVENTOR "$work/import.csv" > "$work/import.out" 2>&1 || { problem "the import after a left staging directory failed:"; cat "$work/import.out"; }
        if [ -e "$left" ]; then problem "$(basename "$left") is still there after the next import"; else staging_removed=$((staging_removed + 1)); fi
    fi
done

# --- the program
prog="$work/program"
mkdir -p "$prog"
cat > "$work/tmux.conf" <<'CONF'
set -s escape-time 10
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g status off
CONF
t() { tmux -L "$sock" "$@"; }
shows() { t capture-pane -p -t app 2>/dev/null | grep -qF -- "$1"; }
# Waits up to ten seconds for the text; false when it does not come.
see() {
    for _ in $(seq 1 200); do shows "$1" && return 0; sleep 0.05; done
    return 1
}
key() { t send-keys -t app "$@"; sleep 0.03; }
text() { t send-keys -t app -l "$1"; sleep 0.03; }
program_kills=0 acknowledged=0 program_lost=0 program_damaged=0 rebuilt_at_start=0 item=0
: > "$work/acknowledged.txt"
if [ "$program" -gt 0 ] && ! command -v tmux > /dev/null; then
    echo "tmux is not installed: the program is not killed"
    program=0
fi
while [ "$program_kills" -lt "$program" ]; do
    t -f "$work/tmux.conf" new-session -d -s app -x 80 -y 25 -c "$prog" "exec env TERM=tmux-256color VELMORA_PRINTER=/dev/null '$velmora'"
    if ! see "Version 1.3"; then problem "velmora did not show its main menu"; t capture-pane -p -t app; t kill-server; break; fi
    key Enter
    # An empty inventory opens its form at once, else the list.
    for _ in $(seq 1 200); do shows "Record will be Added" || shows "Inventory Update List" && break; sleep 0.05; done
    shows "Inventory Update List" && key Insert
    see "Record will be Added" || { problem "no add form"; t capture-pane -p -t app; t kill-server; break; }
    pid=$(t display -p -t app '#{pane_pid}')
    # Items added whole, each seen in the list, then one more cut off by the kill.
    whole_items=$((RANDOM % 3))
    for round in $(seq 0 "$whole_items"); do
        item=$((item + 1))
        serial="P$item"
        keys=(011520 MAKER M-1 "PROGRAM ITEM $item" "$serial" 012 1.00 "" "")
        last=$((${#keys[@]}))
        [ "$round" = "$whole_items" ] && last=$((RANDOM % (${#keys[@]} + 1)))
        for i in $(seq 0 $((last - 1))); do
            [ -n "${keys[$i]}" ] && text "${keys[$i]}"
            key Enter
        done
        if [ "$round" != "$whole_items" ]; then
            if see "$serial"; then
                echo "$serial" >> "$work/acknowledged.txt"
                acknowledged=$((acknowledged + 1))
                key Insert
                see "Record will be Added" || break
            else
                problem "item $serial not shown after its form"
                break
            fi
        fi
    done
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.2 * r / 32767 }')"
    kill -9 "$pid" 2>/dev/null
    t kill-server 2>/dev/null
    program_kills=$((program_kills + 1))
    "$tool" -C "$prog" check INVENTOR > "$work/check.txt" 2>&1 || {
        if [ -n "$(data_problems "$work/check.txt")" ]; then
            program_damaged=$((program_damaged + 1))
            problem "kill $program_kills of the program: the data file is damaged:"
            cat "$work/check.txt"
        else
            rebuilt_at_start=$((rebuilt_at_start + 1))
        fi
    }
    records_in "$prog" || { problem "export after kill $program_kills: $(cat "$work/export.err")"; break; }
    while read -r serial; do
        grep -q ",$serial," "$work/export.csv" || { program_lost=$((program_lost + 1)); problem "item $serial was shown in the list and is gone"; }
    done < "$work/acknowledged.txt"
done

echo "imports run: $import_kills, each with a kill at a random moment (a whole import took ${first_whole} s at first, ${whole} s at last; the kills fall up to 1.25 times that)"
echo "  killed: $killed; ended before their kill (completed): $completed"
echo "  key files left stale (the next start rebuilds them): $stale_keys"
echo "  staging directories left: $staging_left; named by check: $staging_named; removed by the next import: $staging_removed"
echo "  completed imports lost or partial: $lost; data files damaged: $damaged"
echo "program killed at random while adding items: $program_kills"
echo "  items shown in the list after their form (completed): $acknowledged; lost: $program_lost"
echo "  key files left stale (rebuilt at the next start): $rebuilt_at_start; data files damaged: $program_damaged"
kills=$((killed + program_kills))
echo "$((kills > problems ? kills - problems : 0)) passed, $problems failed"
[ "$problems" = 0 ]
