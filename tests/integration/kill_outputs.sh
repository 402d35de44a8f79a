#!/bin/sh
# Programs killed (SIGKILL) at random moments while they write: tb-rude
# storing TB-PLOT.CFG, a batch conversion that converts a host file, writes
# the spool header and plots into hpgl01.out, link mode blanking an option
# block of 300,000 lines, aps2bin, and tb-setup installing. Every file is
# found either as it was or as a complete run leaves it, and no temporary
# file is left behind after the next run. KILLS sets the kills of each
# (default 50).
set -eu
dist=${TB_DIST:?}
name=kill-outputs
. "${TB_SOURCE:?}/tests/support/checks.sh"
PATH="$dist:$PATH"
export PATH
kills=${KILLS:-50}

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

cd ..

# Link mode: the option block (300,000 lines) is blanked in a replacement
# of the host file, never line by line in place.
mkdir link && cd link
printf '1\n2 5 0\n' >tb-plot.cfg
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg
{ printf 'DEV 0 SLAVE 1 0\n'; yes 'PAG 1' | head -n 300000; printf 'END\nGLO 0 200 100\nLI  10 10 110 10\nEN\n'; } >old.tbx
cp old.tbx job.tbx
tb-vaze tbxlink job.tbx </dev/null >/dev/null 2>&1
mv job.tbx new.tbx
keep="-e tb-plot.cfg -e tb-hpgl.cfg -e old.tbx -e new.tbx -e job.tbx -e job.dad -e hpgl01.out"
torn=0 new=0 i=0
while [ $i -lt $kills ]; do
    cp old.tbx job.tbx
    delay=$(random_pause 60)
    tb-vaze tbxlink job.tbx </dev/null >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if cmp -s job.tbx new.tbx; then new=$((new + 1)); elif ! cmp -s job.tbx old.tbx; then torn=$((torn + 1)); fi
    i=$((i + 1))
done
sleep 2
cp old.tbx job.tbx
tb-vaze tbxlink job.tbx </dev/null >/dev/null 2>&1
echo "link mode: killed before the block was blanked $((kills - new - torn)) times, after it $new times"
check "link mode killed $kills times: the host file old or new every time" "$(cond [ $torn -eq 0 ])"
# shellcheck disable=SC2086
check "link mode: the next run leaves no file beside its outputs" "$(cond [ -z "$(others $keep)" ])"
cd ..

# aps2bin replacing an earlier DAD file.
mkdir aps && cd aps
{ echo "1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"; i=0
  while [ $i -lt 3000 ]; do echo "1 4 0 $i 2000 $i"; i=$((i + 1)); done; echo "29 1 1"; } >job.txt
dadtool asm job.txt new.dad
cp new.dad job.dad
bin2aps job >/dev/null
printf '1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n29 1 1\n' >old.txt
dadtool asm old.txt old.dad
torn=0 new=0 i=0
while [ $i -lt $kills ]; do
    cp old.dad job.dad
    delay=$(random_pause 10)
    aps2bin job >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if cmp -s job.dad new.dad; then new=$((new + 1)); elif ! cmp -s job.dad old.dad; then torn=$((torn + 1)); fi
    i=$((i + 1))
done
sleep 2
cp old.dad job.dad
aps2bin job >/dev/null 2>&1
echo "aps2bin: killed before its output was in place $((kills - new - torn)) times, after it $new times"
check "aps2bin killed $kills times: job.dad old or new every time" "$(cond [ $torn -eq 0 ])"
check "aps2bin: the next run leaves no file beside its output" \
    "$(cond [ -z "$(others -e job.txt -e job.aps -e job.dad -e old.txt -e old.dad -e new.dad)" ])"
cd ..

# tb-setup: every file in the target complete or absent, no temporary file.
mkdir setup && cd setup
printf 'c P y y n n n\n' >answers
TB_DIST=$dist TB_DRIVE_C=$PWD
export TB_DIST TB_DRIVE_C
"$dist/tb-setup" <answers >/dev/null 2>&1
complete=$(ls P | wc -l)
torn=0 partial=0 i=0
while [ $i -lt $kills ]; do
    rm -rf P
    delay=$(random_pause 30)
    "$dist/tb-setup" <answers >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if [ -d P ]; then
        for f in P/* P/.[!.]*; do
            [ -e "$f" ] || continue
            case ${f#P/} in .*.new-??????) continue ;; esac
            cmp -s "$f" "$dist/${f#P/}" || torn=$((torn + 1))
        done
        [ "$(ls P | wc -l)" -lt "$complete" ] && partial=$((partial + 1))
    fi
    i=$((i + 1))
done
sleep 2
"$dist/tb-setup" <answers >/dev/null 2>&1
echo "tb-setup: killed in the middle of the copies $partial times"
check "tb-setup killed $kills times: every file installed whole or not at all" "$(cond [ $torn -eq 0 ])"
check "tb-setup: the next run leaves no temporary file" "$(cond [ -z "$(ls -A P | grep '^\.' || true)" ])"
cd ..

[ $fails -eq 0 ]
