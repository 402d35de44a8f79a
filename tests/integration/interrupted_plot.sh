#!/bin/sh
# Escape during a plot into a file port: the plot is abandoned at the
# "PLOT INTERRUPTED" box and the earlier output stays exactly as it was,
# with nothing left beside it; any other key there lets the plot go on to a
# complete file.
set -eu
dist=${TB_DIST:?}
name=interrupted-plot
. "${TB_SOURCE:?}/tests/support/checks.sh"
printf '1\n2 5 0\n' >tb-plot.cfg
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg
line_plot 20000 >job.txt
"$dist/dadtool" asm job.txt job.dad
rm job.txt

for keys in abort continue; do
    echo earlier >hpgl01.out
    # Escape interrupts; a second Escape abandons the plot, Enter goes on.
    if [ $keys = abort ]; then answer='\033\033'; else answer='\033\r'; fi
    status=0
    printf "$answer" | "$dist/tb-plot" job.dad >out.txt 2>err.txt || status=$?
    check "$keys: status 0" "$(cond [ $status -eq 0 ])"
    check "$keys: the interruption box was shown" "$(cond grep -q 'PLOT INTERRUPTED' out.txt)"
    if [ $keys = abort ]; then
        check "abort: hpgl01.out as it was" "$(cond [ "$(cat hpgl01.out)" = earlier ])"
        check "abort: said so" "$(cond grep -q 'hpgl01.out not written; the file there is as it was' err.txt)"
    else
        check "continue: hpgl01.out the complete plot" "$(cond grep -q 'PU;SP0;' hpgl01.out)"
    fi
    check "$keys: nothing left beside the output" \
        "$(cond [ -z "$(ls -A | grep -v -x -e tb-plot.cfg -e tb-hpgl.cfg -e job.dad -e hpgl01.out -e out.txt -e err.txt)" ])"
done

[ $fails -eq 0 ]
