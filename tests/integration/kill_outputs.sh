#!/bin/sh
# Programs killed (SIGKILL) at random moments while they write: tb-rude
# storing TB-PLOT.CFG, and a batch conversion that converts a host file,
# writes the spool header and plots into hpgl01.out. Every file is found
# either as it was or as a complete run leaves it, and no temporary file is
# ever left behind.
set -eu
dist=${TB_DIST:?}
name=kill-outputs
. "${TB_SOURCE:?}/tests/support/checks.sh"
PATH="$dist:$PATH"
export PATH
kills=50

# A random time of 0 to $1 milliseconds, in seconds for sleep (chosen
# before the program starts: the runs take a few milliseconds only).
random_pause() {
    n=$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')
    awk -v n="$n" -v most="$1" 'BEGIN { printf "%.4f", (n % (most * 10 + 1)) / 10000 }'
}
# Files in the current directory other than those named.
others() {
    ls -A | grep -v -x "$@" || true
}

# tb-rude: the table before and after one plotter is added.
mkdir rude && cd rude
printf '1\n0 -1 0\n' >before.cfg
cp before.cfg tb-plot.cfg
printf 'ADD\n2\nEND\n' | PATH=/nonexistent "$dist/tb-rude" >/dev/null 2>&1
mv tb-plot.cfg after.cfg
torn=0 new=0 i=0
while [ $i -lt $kills ]; do
    cp before.cfg tb-plot.cfg
    delay=$(random_pause 5)
    printf 'ADD\n2\nEND\n' | PATH=/nonexistent "$dist/tb-rude" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if cmp -s tb-plot.cfg after.cfg; then new=$((new + 1)); elif ! cmp -s tb-plot.cfg before.cfg; then torn=$((torn + 1)); fi
    i=$((i + 1))
done
left=$(others -e before.cfg -e after.cfg -e tb-plot.cfg | wc -l)
# A kill between the link of the finished file and its rename leaves it
# under its private name; the next store removes it once it is stale.
sleep 2
cp before.cfg tb-plot.cfg
printf 'ADD\n2\nEND\n' | PATH=/nonexistent "$dist/tb-rude" >/dev/null 2>&1
echo "tb-rude: a finished file was left between link and rename $left times"
check "tb-rude: the next store leaves no file beside TB-PLOT.CFG" \
    "$(cond [ -z "$(others -e before.cfg -e after.cfg -e tb-plot.cfg)" ])"
echo "tb-rude: killed before the store $((kills - new - torn)) times, after it $new times"
check "tb-rude killed $kills times: TB-PLOT.CFG old or new every time" "$(cond [ $torn -eq 0 ])"
cd ..

# A batch conversion and its plot: the host file converted into
# demoplot.dad, its spool header written, hpgl01.out plotted.
mkdir batch && cd batch
printf '1\n2 5 0\n' >tb-plot.cfg
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg
cp "$dist/demoplot.tbx" .
cp "$dist/demo.dad" old.dad
echo earlier >old.out
tb-vaze batch demoplot.tbx 1 </dev/null >/dev/null 2>&1
mv demoplot.dad new.dad
mv hpgl01.out new.out
records() { dadtool dump "$1" 2>/dev/null | tail -n +2; }
records old.dad >old.records
records new.dad >new.records
keep="-e tb-plot.cfg -e tb-hpgl.cfg -e demoplot.tbx -e old.dad -e new.dad -e old.out -e new.out \
    -e old.records -e new.records -e demoplot.dad -e hpgl01.out -e got.records"
torn=0 new=0 i=0
while [ $i -lt $kills ]; do
    cp old.dad demoplot.dad
    cp old.out hpgl01.out
    delay=$(random_pause 30)
    tb-vaze batch demoplot.tbx 1 </dev/null >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    # The DAD file has the old records or all the new ones (its header
    # before or after tb-vaze wrote it).
    records demoplot.dad >got.records
    cmp -s got.records old.records || cmp -s got.records new.records || torn=$((torn + 1))
    if cmp -s hpgl01.out new.out; then new=$((new + 1)); elif ! cmp -s hpgl01.out old.out; then torn=$((torn + 1)); fi
    # shellcheck disable=SC2086
    i=$((i + 1))
done
# shellcheck disable=SC2086
left=$(others $keep | wc -l)
sleep 2
tb-vaze batch demoplot.tbx 1 </dev/null >/dev/null 2>&1
echo "batch: a finished file was left between link and rename $left times"
# shellcheck disable=SC2086
check "batch: the next run leaves no file beside its outputs" "$(cond [ -z "$(others $keep)" ])"
echo "batch: killed before the plot was in place $((kills - new)) times, after it $new times"
check "batch conversion killed $kills times: demoplot.dad and hpgl01.out old or new every time" \
    "$(cond [ $torn -eq 0 ])"

[ $fails -eq 0 ]
