#!/usr/bin/env bash
# velmora without a terminal on standard input or output says so on
# standard error and makes no file; velmora-tool told a file too large for
# the file size limit as an error instead of dying of SIGXFSZ.
set -uo pipefail
velmora="$1"
tool="$2"
dir=$(mktemp -d)
out=$(mktemp -d)
trap 'rm -rf "$dir" "$out"' EXIT
cd "$dir" || exit 1
fail=0
"$velmora" </dev/null >"$out/stdout" 2>"$out/stderr"
code=$?
[ "$code" -ne 0 ] || { echo "FAIL: exit code 0 without a terminal"; fail=1; }
grep -qx 'velmora needs a terminal' "$out/stderr" || { echo "FAIL: message '$(cat "$out/stderr")'"; fail=1; }
[ -z "$(ls -A)" ] || { echo "FAIL: files made: $(ls -A)"; fail=1; }

{ echo 'PHO:PHO_LNAME,PHO:PHO_FNAME'; for i in $(seq 1 4000); do echo "name$i,first$i"; done; } >"$out/rows.csv"
(ulimit -f 64; "$tool" -C "$dir" import PHONE "$out/rows.csv") >"$out/stdout" 2>"$out/stderr"
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: import past the file size limit: exit code $code"; fail=1; }
grep -q 'File too large' "$out/stderr" || { echo "FAIL: import past the file size limit: '$(cat "$out/stderr")'"; fail=1; }
exit $fail
