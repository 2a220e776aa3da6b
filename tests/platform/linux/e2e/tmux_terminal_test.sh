#!/usr/bin/env bash
# End to end through tmux: the probe's screen, its key codes, and the terminal
# put back after SIGTERM and after a fatal error.
# usage: tmux_terminal_test.sh PROBE
set -u
probe=$(realpath "$1")
work=$(mktemp -d)
sock="velmora-e2e-$$"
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
wait_for() {  # file, text, seconds
    for _ in $(seq 1 $(($3 * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
pane() { t display -p -t e2e "$1"; }
# The engine's exit code, as the probe writes it before it exits.
dead_status() {
    wait_for "$work/exit.txt" . 10
    cat "$work/exit.txt" 2>/dev/null
}

start() {  # environment assignments for the probe
    rm -f "$work/keys.log" "$work/QUENDAL.DMP" "$work/exit.txt"
    t -f "$work/tmux.conf" new-session -d -s e2e -x 80 -y 25 -c "$work" "env $* TERM=tmux-256color $probe" || exit 1
}

# --- the screen and the keys
start
wait_for "$work/keys.log" READY 10 || fail "the probe did not start"
t pipe-pane -t e2e -o "cat >> '$work/output.log'"
for _ in $(seq 1 50); do
    screen=$(t capture-pane -p -e -t e2e)
    grep -q 'VELMORA PROBE' <<<"$screen" && break
    sleep 0.1
done
[ "$(pane '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
grep -q '╔═╗║╚╝█░▒▓─│' <<<"$screen" || fail "box lines, block and shades: $(sed -n 3p <<<"$screen")"
grep -q 'VELMORA PROBE' <<<"$screen" || fail "text"
grep -q $'\e\\[38;5;130m6' <<<"$screen" || fail "brown as colour 130: $(sed -n 1p <<<"$screen" | cat -v)"
row1=$(sed -n 1p <<<"$screen")
for index in 16 19 34 37 124 127 130 248 240 63 83 87 203 207 227 231; do  # the sixteen CGA colours
    grep -q "38;5;$index[;m]" <<<"$row1" || fail "colour $index missing: $(cat -v <<<"$row1")"
done

# One key at a time: the next is sent once the probe has logged this one.
send() {
    local before
    before=$(wc -l < "$work/keys.log")
    t send-keys -t e2e "$@"
    for _ in $(seq 1 50); do
        [ "$(wc -l < "$work/keys.log")" -gt "$before" ] && return
        sleep 0.1
    done
    fail "no key code for: $*"
}
send Enter
send Escape
send C-Enter
send C-Escape
send S-Escape
send F1
send F5
send C-PPage
send C-NPage
send BTab
send Up
send Home
send a
send C-j
send -H 1b 5b 32 37 3b 35 75    # kitty's Ctrl-Esc
send -H 1b 5b 35 37 34 31 34 75 # kitty's keypad Enter
expected="0101 0100 0118 0117 0111 0801 0805 011C 0120 0114 0106 0105 0061 0118 0117 0101"
got=$(grep -v READY "$work/keys.log" | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$expected" ] || fail "key codes: got '$got', expected '$expected'"
sleep 0.2
grep -q 'KEY 0101' <<<"$(t capture-pane -p -t e2e)" || fail "the last key is not on the screen"

# A window too small for the screen asks for a larger one; back at 80 x 25 it is all there again.
t resize-window -t e2e -x 60 -y 20
sleep 0.5
grep -q 'Please make the window at least 80 x 25 (it is 60 x 20)' <<<"$(t capture-pane -p -t e2e)" ||
    fail "no request for a larger window: $(t capture-pane -p -t e2e | head -2)"
t resize-window -t e2e -x 100 -y 30
sleep 0.5
big=$(t capture-pane -p -t e2e)
grep -q 'VELMORA PROBE' <<<"$big" && grep -q 'KEY 0101' <<<"$big" || fail "not redrawn after the resize"
# Centred in 100 x 30: two rows above it, ten columns before it, all blank.
[ "$(sed -n 6p <<<"$big" | cut -c11-23)" = "VELMORA PROBE" ] || fail "the screen is not centred"
[ -z "$(sed -n 1,2p <<<"$big" | tr -d ' ')" ] || fail "the rows above the screen are not blank"
[ -z "$(cut -c1-10 <<<"$big" | tr -d ' \n')" ] || fail "the columns before the screen are not blank"

# A stop (SIGTSTP) puts the terminal back; continuing sets it up and draws everything again.
pid=$(pane '#{pane_pid}')
kill -TSTP "$pid"
sleep 0.5
[ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left on a stop"
kill -CONT "$pid"
sleep 0.5
[ "$(pane '#{alternate_on}')" = 1 ] || fail "alternate screen not entered again after continuing"
grep -q 'VELMORA PROBE' <<<"$(t capture-pane -p -t e2e)" || fail "not redrawn after continuing"
send a

kill -TERM "$pid"
for _ in $(seq 1 100); do [ "$(pane '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
[ "$(pane '#{pane_dead}')" = 1 ] || fail "SIGTERM did not end the probe"
status=$(dead_status)
[ "$status" = 255 ] || fail "exit code after SIGTERM: '$status', signal '$(pane '#{pane_dead_signal}')'"
[ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left"
# tmux hides the cursor of a dead pane, so the probe's last bytes tell.
tail_bytes=$(tail -c 120 "$work/output.log" | cat -v)
for mode in '^[[>4m' '^[[0 q' '^[[?25h' '^[[?7h' '^[>' '^[[?1049l'; do
    grep -qF -- "$mode" <<<"$tail_bytes" || fail "not undone at exit: $mode (last bytes: $tail_bytes)"
done
[ "$(pane '#{keypad_flag}')" = 0 ] || fail "keypad mode not reset"
[ "$(pane '#{wrap_flag}')" = 1 ] || fail "autowrap not restored"
t kill-server

# --- every other signal that would end the process ends the run as SIGTERM does
for sig in USR1 USR2 ALRM VTALRM PROF XCPU XFSZ RTMIN+3; do
    start
    wait_for "$work/keys.log" READY 10 || fail "the probe did not start for SIG$sig"
    kill -s "$sig" "$(pane '#{pane_pid}')"
    for _ in $(seq 1 100); do [ "$(pane '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
    [ "$(pane '#{pane_dead}')" = 1 ] || fail "SIG$sig did not end the probe"
    status=$(dead_status)
    [ "$status" = 255 ] || fail "exit code after SIG$sig: '$status', signal '$(pane '#{pane_dead_signal}')'"
    [ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left after SIG$sig"
    t kill-server
done

# --- Ctrl-C is Ctrl-Break: the stop dialog, and Esc there ends the run with exit code 0
start
wait_for "$work/keys.log" READY 10 || fail "the probe did not start again"
t send-keys -t e2e C-c
for _ in $(seq 1 30); do grep -q 'Ctrl-Break' <<<"$(t capture-pane -p -t e2e)" && break; sleep 0.1; done
grep -q 'Ctrl-Break' <<<"$(t capture-pane -p -t e2e)" || fail "Ctrl-C did not open the stop dialog"
t send-keys -t e2e Escape
status=$(dead_status)
[ "$status" = 0 ] || fail "exit code after Esc in the stop dialog: '$status'"
for _ in $(seq 1 50); do [ "$(pane '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
[ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left after the stop dialog"
t kill-server

# --- a fatal error: the report, QUENDAL.DMP, exit code 255, the terminal put back
start VELMORA_PROBE=fatal
for _ in $(seq 1 30); do
    [ "$(pane '#{pane_dead}')" = 1 ] && break
    sleep 0.3
    t send-keys -t e2e Enter
done
[ "$(pane '#{pane_dead}')" = 1 ] || fail "the fatal error did not end the probe"
status=$(dead_status)
[ "$status" = 255 ] || fail "exit code after a fatal error: '$status', signal '$(pane '#{pane_dead_signal}')'"
[ -s "$work/QUENDAL.DMP" ] || fail "QUENDAL.DMP not written"
[ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left after the fatal error"
[ "$(pane '#{keypad_flag}')" = 0 ] || fail "keypad mode not reset after the fatal error"

t kill-server

# --- a crash: the signal handler writes the restore sequence and puts termios back
start VELMORA_PROBE=crash
wait_for "$work/keys.log" READY 10 || fail "the crash probe did not start"
: > "$work/output.log"
t pipe-pane -t e2e -o "cat >> '$work/output.log'"
t send-keys -t e2e Enter
for _ in $(seq 1 100); do [ "$(pane '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
[ "$(pane '#{pane_dead}')" = 1 ] || fail "the crash probe did not end"
[ "$(pane '#{alternate_on}')" = 0 ] || fail "alternate screen not left after a crash"
[ "$(pane '#{keypad_flag}')" = 0 ] || fail "keypad mode not reset after a crash"
[ "$(pane '#{wrap_flag}')" = 1 ] || fail "autowrap not restored after a crash"
grep -qF -- '^[[>4m' <<<"$(cat -v "$work/output.log")" || fail "extended keys not reset after a crash"

t kill-server

# --- a list scrolled by one record at a time: the rows move in a scroll region, the frame stays
start VELMORA_PROBE=scroll
wait_for "$work/keys.log" READY 10 || fail "the scroll probe did not start"
: > "$work/output.log"
t pipe-pane -t e2e -o "cat >> '$work/output.log'"
send Down
send Down
send Down
sleep 0.3
shown=$(t capture-pane -p -t e2e | sed -n 6,21p)
[ "$shown" = "$(cat "$work/list.txt")" ] || fail "the scrolled list: $(diff <(echo "$shown") "$work/list.txt" | head -4)"
grep -qF -- '^[[6;21r' <<<"$(cat -v "$work/output.log")" || fail "no scroll region used: $(head -c 200 "$work/output.log" | cat -v)"

[ "$failures" = 0 ] && echo "tmux end-to-end: all checks passed"
exit "$failures"
