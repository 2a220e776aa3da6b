#!/usr/bin/env bash
# velmora refuses a printer setting it cannot use before it touches a file:
# exit code 255, the setting named on standard error, no file made.
set -uo pipefail
velmora="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail=0
check() {  # NAME=VALUE, a text the message must hold
    local err code
    err=$(env "$1" "$velmora" </dev/null 2>&1 >/dev/null)
    code=$?
    if [ "$code" -ne 255 ]; then echo "FAIL $1: exit code $code"; fail=1; fi
    case "$err" in *"$2"*) ;; *) echo "FAIL $1: message '$err'"; fail=1 ;; esac
    if [ -n "$(ls -A)" ]; then echo "FAIL $1: files made: $(ls -A)"; fail=1; fi
}
check VELMORA_PRINTER_CHARSET=latin1 'VELMORA_PRINTER_CHARSET is "latin1"'
check VELMORA_PRINTER=pdf: 'it names no directory'
exit $fail
