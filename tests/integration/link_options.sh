#!/bin/sh
# The options that a host writes into a link file reach the plot: hostlink on
# a three-page host file whose option block asks for page 2, two copies,
# plotter 1 of TB-PLOT.CFG (an HP-GL plotter writing to a file), a scale and
# the top left corner; the driver calls that tb-plot logs (TB_TRACE) show
# what was drawn.
set -eu
dist=${TB_DIST:?}
name=link-options
. "${TB_SOURCE:?}/tests/support/checks.sh"
PATH="$dist:$PATH"
export PATH
printf '1\n2 5 0\n' >tb-plot.cfg
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg

# Page 1 draws one line, page 2 three (100, 50 and 50 mm long), page 3 one.
drawing='GLO 0 200 100\nLI  10 10 110 10\nPA  2\nLI  10 20 110 20\nLI  10 30 60 30\nLI  10 40 60 40\nPA  3\nLI  10 50 20 50\nEN\n'
link_file() {  # link_file SCALE
    printf "PAG 2\nCOP 2\nDEV 0 SLAVE 1 0\nSCA %s\nPLA 1\nROT OFF\nEND\n$drawing" "$1" >job.tbx
}
# The x extent, in device units, of each line drawn (move_to then draw_to).
lengths() { awk '$1 == "move_to" { x = $2 } $1 == "draw_to" { print $2 - x }' "$1" | tr '\n' ' '; }

link_file 1
status=0
TB_TRACE=trace1.txt hostlink job </dev/null >out.txt 2>&1 || status=$?
check "scale 1: hostlink exits 0" "$(cond [ $status -eq 0 ])"
check "scale 1: only tb-plot's outcome printed" "$(cond [ -z "$(grep -v '^tb-plot: ' out.txt)" ])"
check "scale 1: the outcome names hpgl01.out" "$(cond grep -q '^tb-plot: wrote hpgl01.out (2 pages, ' out.txt)"
printf "COM  \nCOM  \nCOM            \nCOM  \nCOM  \nCOM    \nCOM\n$drawing" >want.tbx
check "option block blanked to COM lines of the former lengths, drawing kept" \
    "$(cond cmp -s job.tbx want.tbx)"
check "spool header: plotter 1, copies 2, scale 100, placement 1, page 2" \
    "$(cond [ "$(dadtool dump job.dad | head -n 1)" = \
        "1000 23 1 2 5 0 2 100 0 1 0 0 0 0 1 2 0 0 0 0 0 0 0 0 0" ])"
check "driver opened first and closed last" \
    "$(cond [ "$(head -n 1 trace1.txt)$(tail -n 1 trace1.txt)" = "open_deviceclose_device" ])"
check "one page in two copies" "$(cond [ "$(grep -c '^end_page' trace1.txt)" -eq 2 ])"
check "only the lines of page 2, in each copy" \
    "$(cond [ "$(lengths trace1.txt)" = "4000 2000 2000 4000 2000 2000 " ])"
check "HP-GL output written" "$(cond [ -s hpgl01.out ])"
rm -f job.dad hpgl01.out

# The same file at half the scale: every line half as long on the device.
link_file 0.5
status=0
TB_TRACE=trace2.txt hostlink job </dev/null >out.txt 2>&1 || status=$?
check "scale 0.5: hostlink exits 0" "$(cond [ $status -eq 0 ])"
check "scale 0.5: spool header carries 50" \
    "$(cond [ "$(dadtool dump job.dad | head -n 1 | cut -d ' ' -f 8)" = 50 ])"
check "scale 0.5: the lines half as long" \
    "$(cond [ "$(lengths trace2.txt)" = "2000 1000 1000 2000 1000 1000 " ])"

[ $fails -eq 0 ]
