# Sourced by the tmux end-to-end tests: a fresh data directory, a tmux
# server of its own running velmora in an 80 x 25 pane (pane_rows, set
# before sourcing, gives another height), and the helpers that read the
# screen and type.
# usage: . tmux_session.sh NAME VELMORA VELMORA_TOOL
# With from_elsewhere=1 set before, velmora starts in another directory,
# with VELMORA_DIR naming the data directory relative to it.
set -u
export LC_ALL=C.UTF-8
velmora=$(realpath "$2")
tool=$(realpath "$3")
work=$(mktemp -d)
data="$work/data"
mkdir -p "$data"
sock="velmora-$1-e2e-$$"
failures=0
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

cat > "$work/tmux.conf" <<'CONF'
set -s escape-time 10
set -s extended-keys on
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g status off
CONF

t() { tmux -L "$sock" "$@"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pane() { t display -p -t app "$1"; }
screen() { t capture-pane -p -t app; }
row() { screen | sed -n "$1p"; }
# The text at a row and column (from 1), in characters.
at() { local line; line=$(row "$1"); printf '%s' "${line:$(($2 - 1)):$3}"; }
# Waits up to ten seconds until the command (the arguments after the text
# of the failure) succeeds; fails with the screen otherwise.
until_so() {
    local failure=$1
    shift
    for _ in $(seq 1 100); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$failure"
    screen
    return 1
}
shows() { screen | grep -qF -- "$1"; }
# Waits until the screen shows the text.
see() { until_so "not on the screen: '$1'" shows "$1"; }
keys() { t send-keys -t app "$@"; sleep 0.15; }
# The pane, colours and highlight included.
pane_cells() { t capture-pane -p -e -t app; }
# The pane once two looks a tenth of a second apart agree.
settled() {
    local was now
    now=$(pane_cells)
    for _ in $(seq 1 50); do
        sleep 0.1
        was=$now
        now=$(pane_cells)
        [ "$now" = "$was" ] && break
    done
    printf '%s' "$now"
}
# Waits until the pane is the one captured before (the text of the failure
# second).
same_pane() { [ "$(pane_cells)" = "$1" ]; }
back_to() { until_so "$2 not back as it was" same_pane "$1"; }
# Text typed, then Enter.
field() { t send-keys -t app -l "$1"; sleep 0.05; keys Enter; }

# After the keys that end the program: exit code 0, the terminal as it was,
# the tmux server gone and the data tool finding the files sound.
ended() {
    for _ in $(seq 1 50); do [ -s "$work/exit.txt" ] && break; sleep 0.1; done
    [ "$(cat "$work/exit.txt" 2>/dev/null)" = 0 ] || fail "exit code: '$(cat "$work/exit.txt" 2>/dev/null)'"
    [ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left"
    [ "$(pane '#{keypad_flag}')" = 0 ] || fail "keypad mode not reset"
    t kill-server
    [ "$start_dir" = "$data" ] || [ -z "$(ls -A "$start_dir")" ] || fail "files left where velmora started: $(ls -A "$start_dir")"
    "$tool" -C "$data" check > "$work/check.txt" 2>&1 || { fail "velmora-tool check"; cat "$work/check.txt"; }
}

start_dir="$data"
velmora_dir=""
if [ "${from_elsewhere:-0}" = 1 ]; then
    start_dir="$work/elsewhere"
    mkdir -p "$start_dir"
    velmora_dir=VELMORA_DIR=../data
fi
# Starts velmora in the pane with the printer setting given (the printout
# file when none); a test that sets E2E_START_LATER starts it itself.
start() {
    rm -f "$work/exit.txt"
    t -f "$work/tmux.conf" new-session -d -s app -x 80 -y "${pane_rows:-25}" -c "$start_dir" \
        "env TERM=tmux-256color $velmora_dir VELMORA_PRINTER='${1:-$work/printout.txt}' sh -c '\"$velmora\"; echo \$? > \"$work/exit.txt\"'"
}
[ -n "${E2E_START_LATER:-}" ] || start || exit 1
