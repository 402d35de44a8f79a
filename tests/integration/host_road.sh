#!/bin/sh
# The road of a host plot as a user runs it, with the built distribution on
# PATH: hostlink on the demo host file, tb-vaze in link mode taking its option
# block, the conversion into a DAD file, the spool header, tb-plot, and the
# plotter's output; the same file through tb-vaze batch; and a conversion
# that fails before anything is handed to tb-plot.
set -eu
dist=${TB_DIST:?}
name=host-road
. "${TB_SOURCE:?}/tests/support/checks.sh"
header() { "$dist/dadtool" dump "$1" | head -n 1; }
PATH="$dist:$PATH"
export PATH

# A machine with one HP-GL plotter writing to a file.
printf '1\n2 5 0\n' >tb-plot.cfg
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg

# hp2xx reads FILE whole: status 0, nothing ignored, a PNG written.
hp2xx_reads() {
    command -v hp2xx >/dev/null 2>&1 || return 0
    hp2xx -m png -f "$1.png" "$1" >hp2xx.log 2>&1 || return 1
    grep -q 'HPGL command(s) ignored: 0' hp2xx.log || return 1
    grep -q 'Unexpected event(s):  0' hp2xx.log || return 1
    [ "$(head -c 4 "$1.png" | od -An -c | tr -d ' ')" = '211PNG' ]
}

# 1. The demo as shipped: its option block names the screen (png pictures
# here), autoscale, one copy, placement 5.
cp "$dist/demoplot.tbx" .
block_lines=$(sed -n '/^END/=' demoplot.tbx | head -n 1)
status=0
TB_SCREEN=png hostlink demoplot </dev/null >out.txt 2>&1 || status=$?
check "shipped demo: hostlink exits 0" "$(cond [ $status -eq 0 ])"
check "shipped demo: option block rewritten as COM lines" \
    "$(cond [ "$(head -n "$block_lines" demoplot.tbx | grep -vc '^COM *$')" -eq 0 ])"
tail -n +"$((block_lines + 1))" demoplot.tbx >rest.txt
tail -n +"$((block_lines + 1))" "$dist/demoplot.tbx" >want.txt
check "shipped demo: drawing kept" "$(cond cmp -s rest.txt want.txt)"
check "shipped demo: spool header of the screen" \
    "$(cond [ "$(header demoplot.dad)" = "1000 23 0 0 -1 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ])"
check "shipped demo: both pages previewed" "$(cond test -s screen-001.png -a -s screen-002.png)"
check "shipped demo: no plotter output" "$(cond [ ! -e hpgl01.out ])"
"$dist/dadtool" dump demoplot.dad | tail -n +2 >link.records
rm -f demoplot.dad screen-*.png

# 2. The host asks for plotter 1 of TB-PLOT.CFG: the road ends in hpgl01.out.
sed 's/^DEV .*/DEV 0 SLAVE 1 0/' "$dist/demoplot.tbx" >demoplot.tbx
status=0
hostlink demoplot </dev/null >out.txt 2>&1 || status=$?
check "plotter 1: hostlink exits 0" "$(cond [ $status -eq 0 ])"
check "plotter 1: only tb-plot's outcome printed" \
    "$(cond [ "$(head -n 1 out.txt)" = "tb-plot: plotter table tb-plot.cfg" -a "$(grep -vc '^tb-plot: page [12]: pen down ' out.txt)" -eq 2 ])"
check "plotter 1: the figures of both pages" "$(cond [ "$(grep -c '^tb-plot: page [12]: pen down [0-9.]* m, pen up [0-9.]* m, [0-9]* pen changes, [0-9,]* segments$' out.txt)" -eq 2 ])"
check "plotter 1: the outcome names hpgl01.out" "$(cond grep -q '^tb-plot: wrote hpgl01.out (2 pages, [0-9,]* bytes)$' out.txt)"
check "plotter 1: spool header names the HP-GL plotter on file" \
    "$(cond [ "$(header demoplot.dad)" = "1000 23 1 2 5 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ])"
check "plotter 1: the same drawing as for the screen" \
    "$(cond sh -c "\"$dist/dadtool\" dump demoplot.dad | tail -n +2 | cmp -s - link.records")"
check "plotter 1: hpgl01.out written" "$(cond [ -s hpgl01.out ])"
check "plotter 1: hp2xx reads hpgl01.out" "$(cond hp2xx_reads hpgl01.out)"
rm -f demoplot.dad hpgl01.out*

# 3. Batch mode on the file as shipped: the options of the command line, the
# option block neither taken nor drawn, the host file left as it is.
cp "$dist/demoplot.tbx" .
status=0
tb-vaze batch demoplot.tbx 1 </dev/null >out.txt 2>&1 || status=$?
check "batch: exits 0" "$(cond [ $status -eq 0 ])"
check "batch: spool header of plotter 1" \
    "$(cond [ "$(header demoplot.dad)" = "1000 23 1 2 5 0 0 -100 0 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ])"
check "batch: the same drawing as in link mode" \
    "$(cond sh -c "\"$dist/dadtool\" dump demoplot.dad | tail -n +2 | cmp -s - link.records")"
check "batch: host file unchanged" "$(cond cmp -s demoplot.tbx "$dist/demoplot.tbx")"
check "batch: hpgl01.out written" "$(cond [ -s hpgl01.out ])"
check "batch: hp2xx reads hpgl01.out" "$(cond hp2xx_reads hpgl01.out)"
rm -f demoplot.dad hpgl01.out*

# 4. The DAD file cannot be created: the converter's messages, status 2, and
# tb-plot never runs.
mkdir demoplot.dad
status=0
hostlink demoplot </dev/null >out.txt 2>&1 || status=$?
check "failed conversion: exits 2" "$(cond [ $status -eq 2 ])"
printf 'Failed to create output file demoplot.dad\n.Plot aborted.\n' >want.txt
check "failed conversion: the converter's messages" "$(cond cmp -s out.txt want.txt)"
check "failed conversion: nothing plotted" "$(cond [ ! -e hpgl01.out ])"
check "failed conversion: option block kept for another run" "$(cond cmp -s demoplot.tbx "$dist/demoplot.tbx")"

[ $fails -eq 0 ]
