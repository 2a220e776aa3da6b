# Sourced by the tmux end-to-end tests: a fresh data directory, a tmux
# server of its own running velmora in an 80 x 25 pane, and the helpers that
# read the screen and type.
# usage: . tmux_session.sh NAME VELMORA VELMORA_TOOL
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
# Waits until the screen shows the text; fails with the screen otherwise.
see() {
    for _ in $(seq 1 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "not on the screen: '$1'"
    screen
    return 1
}
keys() { t send-keys -t app "$@"; sleep 0.15; }
# Text typed, then Enter.
field() { t send-keys -t app -l "$1"; sleep 0.05; keys Enter; }

t -f "$work/tmux.conf" new-session -d -s app -x 80 -y 25 -c "$data" \
    "env TERM=tmux-256color VELMORA_PRINTER='$work/printout.txt' sh -c '\"$velmora\"; echo \$? > \"$work/exit.txt\"'" ||
    exit 1
