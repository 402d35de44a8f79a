#!/bin/sh
# tb-vaze on a real terminal: started in a detached tmux session of 80 x 25,
# driven by keys typed into it, checked on the captured screen, and ended
# with END on a DAD file, handing over to a fake tb-plot on PATH that
# records its arguments and comes back with restart as the engine does.
set -eu

dist="${TB_DIST:?TB_DIST names the directory of the built programs}"
session=vaze program=tb-vaze
. "${TB_SOURCE:?TB_SOURCE names the source tree}/tests/support/tmux.sh"

mkdir "$dir/bin"
ln -s "$dist/tb-vaze" "$dir/bin/tb-vaze"
cat >"$dir/bin/tb-plot" <<SH
#!/bin/sh
echo "\$*" >>'$dir/tb-plot.calls'
if [ "\${2:-}" = restart ]; then exec tb-vaze restart; fi
SH
chmod +x "$dir/bin/tb-plot"
printf '3\n0 -1 0\n2 5 0 tb-hpgl.cfg\n3 0 103\n' >"$dir/tb-plot.cfg"
cat >"$dir/demo.txt" <<'DAD'
1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 4200 2970
1 4 0 0 100 100
29 1 0
17 1 2
21 2 4200 2970
29 1 1
DAD
"$dist/dadtool" asm "$dir/demo.txt" "$dir/demo.dad"

start_session "PATH='$dir/bin:/usr/bin:/bin' '$dist/tb-vaze' start"

wait_for " TAMBRIX PLOT, Version 2.2 "
wait_for " Main Command Window "
wait_for "Defined Symbols and *DRAW SHEET."

# The help, closed by a key.
type_line "?"
wait_for " TAMBRIX PLOT Help Window "
wait_for "ROTate (ON/OFF)   Switches rotation on/off"
key x
wait_for " TAMBRIX PLOT, Version 2.2 "

# The plotters.
type_line "dis"
wait_for "There are 3 plotters on the system :"
wait_for "CalComp 104x Plotter           lpt1      A2 Roll         None"
key x
wait_for " TAMBRIX PLOT, Version 2.2 "

# A rejected command: marked in red, explained in the Error Window.
type_line "PAG 2"
wait_for " TAMBRIX PLOT Error Window "
wait_for "Input error     : plotfile must be specified before"
wait_for "Command ignored"
t capture-pane -p -e -t vaze | grep -qF "[41mPAG 2" || fail "the rejected line is not shown in red"
key x
wait_for " TAMBRIX PLOT, Version 2.2 "

type_line "FIL demo"
type_line "SCA 0.5"
type_line "ON 2"
type_line "PAG 2"
type_line "WIN SIZ 200 100"
type_line "WIN 2 3"
type_line "REV"
wait_for " TAMBRIX PLOT Option Review Window "
wait_for "Plotfile name                    : demo.dad"
wait_for "Plot Size (in m.m.)              : 420.000000 x 297.000000"
wait_for "Output device                    : Hewlett Packard Plotter"
wait_for "Device configuration file        : tb-hpgl.cfg"
wait_for "Window Number                    : 2 3 of 3 3"
wait_for "Scaling Factor                   : 0.500000"
key x
wait_for " TAMBRIX PLOT, Version 2.2 "

# END: the header is written and tb-plot runs; it comes back with restart.
type_line "END"
wait_for " Plot completed."
wait_for " Main Command Window "
[ "$(cat "$dir/tb-plot.calls")" = "demo.dad restart" ] || fail "tb-plot got: $(cat "$dir/tb-plot.calls")"
h=$("$dist/dadtool" dump "$dir/demo.dad" | head -n 1)
[ "$h" = "1000 23 2 2 5 0 0 50 0 -1 2000 1000 2 3 1 2 0 0 0 0 0 0 0 0 0" ] || fail "spool header: $h"

# The restarted run begins from the defaults.
type_line "REV"
wait_for "Plotfile name                    : Not Selected"
key x
wait_for " Plot completed."
type_line "QUIT"
wait_for "Program aborted by user - returning to DOS."

expect_exit 0
echo "tb-vaze terminal session: ok"
