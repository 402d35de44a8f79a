# Sourced by the scripts that drive a program on a real terminal: a detached
# tmux session of 80 x 25 named $session, on a tmux server of its own so that
# no other session is touched, and $dir, a scratch directory removed at the
# end. The caller sets session (the tmux session name) and program (its name
# in messages) first. Without tmux the calling test reports a skip (status
# 77, which ctest counts as skipped).

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: $program terminal session skipped"
    exit 77
fi

dir=$(mktemp -d)
sock="$dir/tmux.sock"
t() { tmux -S "$sock" -f /dev/null "$@"; }
cleanup() {
    t kill-server 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM

screen() { t capture-pane -p -t "$session"; }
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
    t send-keys -t "$session" -l -- "$1"
    t send-keys -t "$session" Enter
}
key() { t send-keys -t "$session" "$1"; }

# Runs the shell command COMMAND in the session, in $dir; its exit status
# goes to $dir/status and the pane stays open for the checks.
start_session() {
    t new-session -d -s "$session" -x 80 -y 25 -c "$dir" \
        "$1; echo \"EXIT=\$?\" >'$dir/status'; sleep 600"
}
# Waits up to ten seconds for the program to end and fails unless its exit
# status is STATUS.
expect_exit() {
    i=0
    while [ ! -s "$dir/status" ] && [ "$i" -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    [ "$(cat "$dir/status" 2>/dev/null)" = "EXIT=$1" ] || fail "exit status: $(cat "$dir/status" 2>/dev/null)"
}
