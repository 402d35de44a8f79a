#!/bin/sh
# tb-rude as a script drives it: keys on standard input, the messages and
# exit status it ends with, and the TB-PLOT.CFG it leaves.
set -eu

rude="${TB_DIST:?TB_DIST names the directory of the built programs}/tb-rude"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
cd "$dir"

fail() {
    echo "FAIL: $1"
    exit 1
}
# run KEYS: the output in $dir/out, the exit status in $status. PATH names
# no directory, so only a TB-PLOT.CFG here is found.
run() {
    status=0
    printf "$1" | PATH=/nonexistent "$rude" >"$dir/out" 2>&1 || status=$?
}

# No file: declining creates nothing.
run 'n\n'
[ "$status" = 0 ] || fail "declining: status $status"
[ ! -e tb-plot.cfg ] || fail "declining created a file"
grep -qF "Program aborted by user - returning to DOS." out || fail "declining: $(cat out)"

# Agreeing creates the default file, which QUIt keeps.
run 'y\n\nQUI\n'
[ "$status" = 0 ] || fail "creating: status $status"
[ "$(cat tb-plot.cfg)" = "$(printf '1\n0 -1 0')" ] || fail "default file: $(cat tb-plot.cfg)"

# Editing: a Hercules screen and an HP-GL plotter on file, then END.
run 'ADD\n2\nADD\n3\n6\ny\ntb-hpgl.cfg\nDEL 1\nEND\n'
[ "$status" = 0 ] || fail "editing: status $status"
[ "$(cat tb-plot.cfg)" = "$(printf '2\n1 -1 0\n2 5 0 tb-hpgl.cfg')" ] || fail "edited file: $(cat tb-plot.cfg)"
grep -qF "New parameters saved in configuration file - returning to DOS." out || fail "END: $(cat out)"

# A damaged file is left alone, with a failure status.
printf 'plotters\n0 -1 0\n' >tb-plot.cfg
run '\nEND\n'
[ "$status" = 2 ] || fail "damaged file: status $status"
[ "$(cat tb-plot.cfg)" = "$(printf 'plotters\n0 -1 0')" ] || fail "damaged file was changed"
grep -qF "TB-PLOT.CFG does not begin with the number of plotters." out || fail "damaged file: $(cat out)"

# Arguments are refused.
status=0
"$rude" extra >"$dir/out" 2>&1 </dev/null || status=$?
[ "$status" = 2 ] || fail "arguments: status $status"
echo "tb-rude piped run: ok"
