#!/bin/sh
# tb-rude on a real terminal: started in a detached tmux session of 80 x 25,
# driven by keys typed into it, checked on the captured screen and on the
# TB-PLOT.CFG it leaves.
set -eu

rude="${TB_DIST:?TB_DIST names the directory of the built programs}/tb-rude"
session=rude program=tb-rude
. "${TB_SOURCE:?TB_SOURCE names the source tree}/tests/support/tmux.sh"

printf '2\n0 -1 0\n2 0 0 tb-hpgl.cfg\n' >"$dir/tb-plot.cfg"
start_session "PATH=/nonexistent '$rude'"

wait_for " TAMBRIX RUDE, Version 1.1 "
wait_for " Main Command Window "
wait_for "Compatible with TAMBRIX-PLOT Version 2.2 or later."

# A line that is no command: marked in red, explained in the Error Window.
type_line "bogus"
wait_for " TAMBRIX RUDE Error Window "
wait_for "Input error          : input not recognised"
wait_for "Command ignored"
t capture-pane -p -e -t rude | grep -qF "[41mbogus" || fail "the rejected line is not shown in red"
key x
wait_for " TAMBRIX RUDE, Version 1.1 "

# DELete without a number.
type_line "DEL"
wait_for "Input error          :  number expected"
key x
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
key x
wait_for " TAMBRIX RUDE, Version 1.1 "

type_line "DEL 1"
type_line "END"
wait_for "New parameters saved in configuration file - returning to DOS."

expect_exit 0
expected=$(printf '2\n2 0 0 tb-hpgl.cfg\n4 1 103\n')
[ "$(cat "$dir/tb-plot.cfg")" = "$expected" ] || fail "TB-PLOT.CFG holds: $(cat "$dir/tb-plot.cfg")"
echo "tb-rude terminal session: ok"
