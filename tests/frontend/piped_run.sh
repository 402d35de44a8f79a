#!/bin/sh
# tb-vaze as a script drives it: keys on standard input, a fake tb-plot on
# PATH that records its arguments, the messages and exit statuses, and the
# spool header left in the DAD file.
set -eu

dist="${TB_DIST:?TB_DIST names the directory of the built programs}"
vaze="$dist/tb-vaze"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
cd "$dir"
mkdir bin

fail() {
    echo "FAIL: $1"
    exit 1
}
# The fake engine: records its arguments; given "restart" it goes back to
# tb-vaze as the real one does.
cat >bin/tb-plot <<'SH'
#!/bin/sh
echo "$*" >>"$TB_TEST_DIR/tb-plot.calls"
if [ "${2:-}" = restart ]; then exec tb-vaze restart; fi
SH
chmod +x bin/tb-plot
ln -s "$vaze" bin/tb-vaze
export TB_TEST_DIR="$dir"

# run ARGS...: keys from $keys; output in out, diagnostics in err, status in $status.
run() {
    status=0
    rm -f tb-plot.calls
    printf "$keys" | PATH="$dir/bin" "$vaze" "$@" >out 2>err || status=$?
}
header() { "$dist/dadtool" dump demo.dad | head -n 1; }

cat >demo.txt <<'DAD'
1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 4200 2970
1 4 0 0 100 100
29 1 1
DAD
"$dist/dadtool" asm demo.txt demo.dad
printf '2\n0 -1 0\n2 5 0 tb-hpgl.cfg\n' >tb-plot.cfg

# The plot cycle: start, commands, END; the engine comes back with restart
# and the user quits.
keys='FIL demo\nSCA 0.5\nON 2\nPLA 4\nEND\nQUIT\n'
run start
[ "$status" = 0 ] || fail "cycle: status $status: $(cat out)"
[ "$(cat tb-plot.calls)" = "demo.dad restart" ] || fail "cycle: tb-plot got $(cat tb-plot.calls)"
[ "$(header)" = "1000 23 2 2 5 0 0 50 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ] || fail "cycle: header $(header)"
grep -qF "Starting plot" out || fail "cycle: $(cat out)"
grep -qF "Program aborted by user - returning to DOS." out || fail "restart did not come back: $(cat out)"

# Batch mode hands over without restart.
keys=''
run batch demo 1
[ "$status" = 0 ] || fail "batch: status $status"
[ "$(cat tb-plot.calls)" = "demo.dad" ] || fail "batch: tb-plot got $(cat tb-plot.calls)"
[ "$(header)" = "1000 23 1 0 -1 0 0 -100 0 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ] || fail "batch: header $(header)"
run batch demo 3
[ "$status" = 2 ] || fail "batch 3: status $status"
[ "$(cat out)" = "$(printf '\nPlotter number 3 not configured\nPlot aborted')" ] || fail "batch 3: $(cat out)"
[ ! -e tb-plot.calls ] || fail "batch 3 ran tb-plot"

# A file that tb-plot hands on ("file NAME ...") is the chosen plot file:
# END alone plots it; a name that is no plot file leaves none chosen.
keys='END\n'
run file demo.dad restart
[ "$status" = 0 ] || fail "handed file: status $status"
[ "$(cat tb-plot.calls)" = "demo.dad" ] || fail "handed file: tb-plot got $(cat tb-plot.calls)"
: >empty.tbx
run file empty.tbx
[ ! -e tb-plot.calls ] || fail "handed non-plot file ran tb-plot"
grep -qF "No plotfile specified" out || fail "handed non-plot file: $(cat out)"

# Nothing is drawn on a pipe: what the Error Windows say goes to standard
# error, one line each, and the dialogue goes on.
keys='FIL nothere\nxPAG 2\nxQUIT\n'
run
[ "$status" = 0 ] || fail "errors: status $status"
[ "$(cat err)" = "$(printf '%s\n' \
    'tb-vaze: "FIL nothere": Plotfile error  : file not found - command ignored' \
    'tb-vaze: "PAG 2": Input error     : plotfile must be specified before using this command - command ignored')" ] ||
    fail "errors: $(cat err)"

# No engine anywhere: not on PATH, and not beside a copy of tb-vaze that
# lies alone.
rm bin/tb-plot
mkdir lone
cp "$vaze" lone/tb-vaze
keys='FIL demo\nEND\n'
status=0
printf "$keys" | PATH="$dir/bin" lone/tb-vaze >out 2>err || status=$?
[ "$status" = 1 ] || fail "no engine: status $status"
[ "$(cat out)" = "Scheduling error" ] || fail "no engine: $(cat out)"
grep -q '^tb-vaze: cannot start tb-plot: .' err || fail "no engine: reason $(cat err)"

# No TB-PLOT.CFG.
rm tb-plot.cfg
keys=''
run start
[ "$status" = 2 ] || fail "no TB-PLOT.CFG: status $status"
grep -qF "System configuration file TB-PLOT.CFG not found." out || fail "no TB-PLOT.CFG: $(cat out)"
grep -qF "Run TB-RUDE to configure system." out || fail "no TB-PLOT.CFG: $(cat out)"
echo "tb-vaze piped run: ok"
