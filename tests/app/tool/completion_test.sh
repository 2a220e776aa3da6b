#!/usr/bin/env bash
# The bash completion of velmora-tool in a plain bash (no bash-completion
# package): each row a command line as bash splits it (the last word is the
# one completed) and the words offered, sorted.
# usage: completion_test.sh COMPLETION VELMORA_TOOL
set -u
export LC_ALL=C
completion=$(realpath "$1")
PATH="$(dirname "$(realpath "$2")"):$PATH"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/dump"
touch "$work/phones.csv"
cd "$work" || exit 1
. "$completion" 2>"$work/source.err" || { echo "FAIL: the completion does not load"; exit 1; }
[ ! -s "$work/source.err" ] || { echo "FAIL: loading it says: $(cat "$work/source.err")"; exit 1; }
failures=0
# offers WORDS... : what the completion offers for the words, sorted on one line
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _velmora_tool 2>>"$work/errors"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
while IFS='|' read -r words expected; do
    [ -n "$words" ] || continue
    read -r -a args <<<"$words"
    [[ $words == *' ' ]] && args+=("")
    got=$(offers velmora-tool "${args[@]}")
    [ "$got" = "$expected" ] || { echo "FAIL: '$words' offers '$got', not '$expected'"; failures=$((failures + 1)); }
done <<'CASES'
ex|export
re|rebuild report restore
export ph|PHONE
export Ph|PHONE
export PHONE --rec|--record-order
export PHONE --format |csv ics json vcf
export --format = j|json
export --format = |csv ics json vcf
-C da|data
-Cdata export ph|PHONE
--directory data export t|TELEPHON
-C data import c|C_CARDS
import PHONE ph|phones.csv
import PHONE -|- --decimal-comma --directory --dry-run --help --transliterate --truncate --version -C -h
rebuild a|AUTO all
check sp|SPECIAL
de|delete
delete in|INVENTOR
delete INVENTOR |
delete INVENTOR 3 --d|--directory --dry-run
list |
due --f|--format --from
due --format |csv ics json text
report i|INVENTOR
backup --k|--keep
restore --rep|--replace
report INVENTOR --format |csv pdf text
--ver|--version
CASES
if [ -s "$work/errors" ]; then
    echo "FAIL: the completion wrote errors:"
    cat "$work/errors"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
