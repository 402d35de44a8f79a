#!/bin/sh
# tb-rude on a real terminal: started in a detached tmux session of 80 x 25,
# driven by keys typed into it, checked on the captured screen and on the
# TB-PLOT.CFG it leaves.
set -eu

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: tb-rude terminal session skipped"
    exit 0
fi

rude="${TB_DIST:?TB_DIST names the directory of the built programs}/tb-rude"
dir=$(mktemp -d)
sock="$dir/tmux.sock"
# A server of our own, so that no other tmux session is touched.
t() { tmux -S "$sock" -f /dev/null "$@"; }
cleanup() {
    t kill-server 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM

screen() { t capture-pane -p -t rude; }
fail() {
    echo "FAIL: $1"
    echo "--- screen:"
    screen || true
    exit 1
}
# Waits up to ten seconds for TEXT on the screen.
wait_for() {
    i=0
    while [ "$i" -lt 100 ]; do
        if screen | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
        i=$((i + 1))
    done
    fail "the screen never showed \"$1\""
}
type_line() {
    t send-keys -t rude -l -- "$1"
    t send-keys -t rude Enter
}

printf '2\n0 -1 0\n2 0 0 tb-hpgl.cfg\n' >"$dir/tb-plot.cfg"
t new-session -d -s rude -x 80 -y 25 -c "$dir" \
    "PATH=/nonexistent '$rude'; echo \"EXIT=\$?\" >'$dir/status'; sleep 600"

wait_for " TAMBRIX RUDE, Version 1.1 "
wait_for " Main Command Window "
wait_for "Compatible with TAMBRIX-PLOT Version 2.2 or later."

# A line that is no command: marked in red, explained in the Error Window.
type_line "bogus"
wait_for " TAMBRIX RUDE Error Window "
wait_for "Input error          : input not recognised"
wait_for "Command ignored"
t capture-pane -p -e -t rude | grep -qF "[41mbogus" || fail "the rejected line is not shown in red"
t send-keys -t rude x
wait_for " TAMBRIX RUDE, Version 1.1 "

# DELete without a number.
type_line "DEL"
wait_for "Input error          :  number expected"
t send-keys -t rude x
wait_for " TAMBRIX RUDE, Version 1.1 "

# A ZETA plotter on lpt2 with A2 roll paper.
type_line "ADD"
wait_for "Enter device type index --->"
type_line 5
wait_for "Enter output port index --->"
type_line 2
wait_for "Enter page size index --->"
type_line 3
wait_for "Roll feed or cut sheet (Enter R or C) --->"
type_line R
wait_for " TAMBRIX RUDE, Version 1.1 "

type_line "dis"
wait_for "There are 3 plotters on the system :"
wait_for "Bruning ZETA Plotter           lpt2      A2 Roll         None"
t send-keys -t rude x
wait_for " TAMBRIX RUDE, Version 1.1 "

type_line "DEL 1"
type_line "END"
wait_for "New parameters saved in configuration file - returning to DOS."

i=0
while [ ! -s "$dir/status" ] && [ "$i" -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
[ "$(cat "$dir/status" 2>/dev/null)" = "EXIT=0" ] || fail "exit status: $(cat "$dir/status" 2>/dev/null)"
expected=$(printf '2\n2 0 0 tb-hpgl.cfg\n4 1 103\n')
[ "$(cat "$dir/tb-plot.cfg")" = "$expected" ] || fail "TB-PLOT.CFG holds: $(cat "$dir/tb-plot.cfg")"
echo "tb-rude terminal session: ok"
