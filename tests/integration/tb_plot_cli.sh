#!/bin/sh
# tb-plot as a user runs it: the command-line forms, the hand-over to
# tb-vaze, a plot into hpgl01.out with its trace, and a damaged file.
set -eu
dist=${TB_DIST:?}
name=tb-plot-cli
. "${TB_SOURCE:?}/tests/support/checks.sh"

# No argument and no tb-vaze anywhere (not on PATH, not beside a copy of
# tb-plot that lies alone): the scheduling message, status 1.
mkdir lone
cp "$dist/tb-plot" lone/
status=0
PATH=/usr/bin:/bin lone/tb-plot </dev/null >out.txt || status=$?
check "no argument without tb-vaze exits 1" "$(cond [ $status -eq 1 ])"
printf 'Error scheduling command decoding module\nTB-VAZE.EXE. Program aborted.\nPress any key to continue...\n\n' >want.txt
check "no argument without tb-vaze prints the message" "$(cond cmp -s out.txt want.txt)"

# A tb-vaze of our own in the current directory shows what it is given.
printf '#!/bin/sh\necho "$@" >vaze.args\n' >tb-vaze
chmod +x tb-vaze
PATH=/usr/bin:/bin "$dist/tb-plot" </dev/null
check "no argument starts tb-vaze start" "$(cond [ "$(cat vaze.args)" = start ])"
: >job.tbx
PATH=/usr/bin:/bin "$dist/tb-plot" job </dev/null
check "missing job.dad hands over the name" "$(cond [ "$(cat vaze.args)" = "file job" ])"
: >job.txt
PATH=/usr/bin:/bin "$dist/tb-plot" job.txt Restart </dev/null
check "other extension hands over all arguments" "$(cond [ "$(cat vaze.args)" = "file job.txt Restart" ])"
rm -f vaze.args job.tbx

# A name that is nowhere (neither NAME.dad nor NAME.tbx, nor the file with
# another extension) is not handed on.
for args in "nothere" "nothere.tbx" "nothere.txt restart"; do
    status=0
    PATH=/usr/bin:/bin "$dist/tb-plot" $args </dev/null >out.txt 2>err.txt || status=$?
    file=${args%% *}
    check "missing $args: status 2, tb-vaze not started" "$(cond [ $status -eq 2 -a ! -e vaze.args ])"
    check "missing $args: said" "$(cond [ "$(cat err.txt)" = "tb-plot: $file: No such file or directory" ])"
done

status=0
"$dist/tb-plot" gone.dad </dev/null >out.txt 2>err.txt || status=$?
check "missing .dad exits 2" "$(cond [ $status -eq 2 ])"
check "missing .dad names the file" "$(cond grep -q '^Failed to open input file gone.dad$' out.txt)"
check "missing .dad said on stderr" "$(cond grep -q '^tb-plot: gone.dad: No such file or directory$' err.txt)"

# Started by its full path with tb-vaze neither here nor on PATH, tb-plot
# finds the tb-vaze beside itself; a file whose name starts with '-' is
# handed on after "--".
mkdir side here
cp "$dist/tb-plot" side/
printf '#!/bin/sh\necho "$@" >"%s/vaze.args"\n' "$work" >side/tb-vaze
chmod +x side/tb-vaze
(cd here && PATH=/usr/bin:/bin "$work/side/tb-plot" </dev/null)
check "tb-vaze beside tb-plot is started" "$(cond [ "$(cat vaze.args)" = start ])"
(cd here && : >-x.tbx && PATH=/usr/bin:/bin "$work/side/tb-plot" -- -x.tbx </dev/null)
check "a name like an option is handed on" "$(cond [ "$(cat vaze.args)" = "file -x.tbx" ])"
rm -rf vaze.args side here

# One HP-GL plotter writing hpgl01.out, a minimal library, a two-page plot.
printf '1\n2 5 0\n' >tb-plot.cfg
printf 'PENS 8\nP1-P2 0 0 16000 11000\nEND\n' >tb-hpgl.cfg
printf '31 6 100 40 1 1 1 1\n29 1 1\n' >lib.txt
"$dist/dadtool" asm lib.txt tb-plot.lib
cat >job.txt <<'PLOT'
1000 23 1 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 1000 1000
11 1 2
1 4 0 0 1000 1000
29 1 0
17 1 2
21 2 1000 1000
7 4 100 100 200 200
29 1 1
PLOT
"$dist/dadtool" asm job.txt job.dad
status=0
TB_TRACE=trace.txt "$dist/tb-plot" job </dev/null >out.txt || status=$?
check "plot exits 0" "$(cond [ $status -eq 0 ])"
check "plot writes hpgl01.out" "$(cond [ -s hpgl01.out ])"
check "trace starts with open_device" "$(cond [ "$(head -n 1 trace.txt)" = open_device ])"
check "trace ends with end_page 4 and close_device" \
    "$(cond [ "$(tail -n 2 trace.txt | tr '\n' ' ')" = "end_page 4 close_device " ])"
check "both pages are drawn" "$(cond [ "$(grep -c '^draw_to' trace.txt)" -eq 5 ])"
check "no tb-vaze without restart" "$(cond [ ! -e vaze.args ])"

"$dist/tb-plot" job.dad RESTART </dev/null >out.txt
check "restart hands back to tb-vaze" "$(cond [ "$(cat vaze.args)" = restart ])"

# The same file cut short: the plot ends cleanly with a message, status 2.
head -c 130 job.dad >cut.dad
status=0
TB_TRACE=trace.txt "$dist/tb-plot" cut.dad </dev/null >out.txt || status=$?
check "cut file exits 2" "$(cond [ $status -eq 2 ])"
check "cut file names the byte offset" "$(cond grep -q 'byte 124' out.txt)"
check "cut file still closes the device" \
    "$(cond [ "$(tail -n 2 trace.txt | tr '\n' ' ')" = "end_page 4 close_device " ])"

# An APS file is turned back into its DAD file, which is plotted; the APS
# file is gone afterwards.
mkdir aps
cp job.dad aps/moved.dad
(cd aps && "$dist/bin2aps" moved.dad >/dev/null && rm moved.dad)
status=0
TB_TRACE=trace3.txt "$dist/tb-plot" aps/moved.aps </dev/null >out.txt || status=$?
check "APS file plots" "$(cond [ $status -eq 0 ])"
check "APS file leaves the DAD file and is deleted" "$(cond [ -s aps/moved.dad ] && [ ! -e aps/moved.aps ])"
check "APS plot draws like the DAD file" "$(cond [ "$(grep -c '^draw_to' trace3.txt)" -eq 5 ])"
printf 'APS is not this\n' >aps/bad.aps
status=0
"$dist/tb-plot" aps/bad.aps </dev/null >out.txt || status=$?
check "bad APS file exits 2" "$(cond [ $status -eq 2 ])"
check "bad APS file is kept and no DAD file is left" "$(cond [ -e aps/bad.aps ] && [ ! -e aps/bad.dad ])"
# A DAD name that is a link to the APS file itself: refused by name, the APS
# file kept.
cp job.dad aps/linked.dad
(cd aps && "$dist/bin2aps" linked.dad >/dev/null && rm linked.dad && ln -s linked.aps linked.dad && cp linked.aps keep.aps)
status=0
"$dist/tb-plot" aps/linked.aps </dev/null >out.txt || status=$?
check "APS file over itself exits 2" "$(cond [ $status -eq 2 ])"
check "APS file over itself is named" "$(cond grep -q '^Output file aps/linked.dad would overwrite the input file aps/linked.aps.$' out.txt)"
check "APS file over itself is kept" "$(cond cmp -s aps/linked.aps aps/keep.aps)"

# A device type no driver exists for is refused before the driver is opened.
sed '1s/^1000 23 1 0 0 /1000 23 0 9 5 /' job.txt >bad.txt
"$dist/dadtool" asm bad.txt bad.dad
status=0
TB_TRACE=trace2.txt "$dist/tb-plot" bad.dad </dev/null >out.txt || status=$?
check "unknown device type exits 2" "$(cond [ $status -eq 2 ])"
check "unknown device type calls no driver entry" "$(cond [ ! -s trace2.txt ])"

[ $fails -eq 0 ]
