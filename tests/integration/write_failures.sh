#!/bin/sh
# Every writing program with its output on a full file system: a failure
# status, a message naming the file, the previous output exactly as it was
# and no temporary file left. The file system is a small tmpfs in a private
# mount namespace where one can be made; elsewhere files are limited in size
# (RLIMIT_FSIZE, the signal ignored so that writes fail). Outputs that are
# devices (/dev/full) are written into and their errors reported.
set -eu
dist=${TB_DIST:?}
name=write-failures
. "${TB_SOURCE:?}/tests/support/checks.sh"

# Inputs made on a file system with room.
printf '1\n2 5 0\n' >tb-plot.hp
printf '1\n3 5 1\n' >tb-plot.cc
printf 'P1-P2 0 0 10000 7000\nEND\n' >tb-hpgl.cfg
{
    echo "1000 23 1 0 0 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
    echo "17 1 1"
    echo "21 2 2000 2000"
    i=0
    while [ $i -lt 200 ]; do echo "1 4 0 $i 2000 $i"; i=$((i + 10)); done
    echo "29 1 1"
} >job.txt
"$dist/dadtool" asm job.txt job.dad
"$dist/bin2aps" job >/dev/null
cp "$dist/demoplot.tbx" .
printf '1\n0 -1 0\n' >tb-rude.cfg

inputs=$work
full=$work/full
mkdir "$full"

if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
    namespace="unshare --mount"
elif unshare --mount --map-root-user true 2>/dev/null; then
    namespace="unshare --mount --map-root-user"
else
    namespace=
fi
if [ -n "$namespace" ]; then
    echo "full file system: a 256 KB tmpfs in a private mount namespace"
    export dist inputs full
    $namespace sh -c '
        mount -t tmpfs -o size=256k tmpfs "$full" || exit 3
        name=write-failures-ns
        . "$TB_SOURCE/tests/support/checks.sh"
        . "$TB_SOURCE/tests/support/full_disk_cases.sh"
        cases
        [ $fails -eq 0 ]' || fails=$((fails + 1))
else
    echo "full file system: files limited to 0 bytes (RLIMIT_FSIZE)"
    trap '' XFSZ
    limited=yes
    . "$TB_SOURCE/tests/support/full_disk_cases.sh"
    cases
fi

# Devices named as outputs are written into, never replaced, and their
# errors end the run.
cp tb-plot.hp tb-plot.cfg
ln -s /dev/full hpgl01.out
status=0
"$dist/tb-plot" job.dad </dev/null >out.txt 2>&1 || status=$?
check "/dev/full as hpgl01.out: status 2" "$(cond [ $status -eq 2 ])"
check "/dev/full as hpgl01.out: named with the reason" \
    "$(cond grep -q 'tb-plot: cannot write hpgl01.out: No space left on device' out.txt)"
check "/dev/full as hpgl01.out: still a link to the device" "$(cond [ -L hpgl01.out -a -c /dev/full ])"
rm hpgl01.out
ln -s /dev/null hpgl01.out
status=0
"$dist/tb-plot" job.dad </dev/null >out.txt 2>&1 || status=$?
check "/dev/null as hpgl01.out: status 0" "$(cond [ $status -eq 0 ])"
check "/dev/null as hpgl01.out: still a link" "$(cond [ -L hpgl01.out ])"
rm hpgl01.out
ln -s /dev/null null.dad
status=0
"$dist/zavi2dad" demoplot.tbx null.dad </dev/null >out.txt 2>&1 || status=$?
check "/dev/null as zavi2dad's output: status 0" "$(cond [ $status -eq 0 ])"
check "/dev/null as zavi2dad's output: still a link to the device" "$(cond [ -L null.dad -a -c /dev/null ])"
status=0
"$dist/dadtool" asm job.txt /dev/full </dev/null >out.txt 2>&1 || status=$?
check "dadtool asm into /dev/full: failure status" "$(cond [ $status -ne 0 ])"
check "dadtool asm into /dev/full: named with the reason" "$(cond grep -q '/dev/full: No space left on device' out.txt)"
rm -f job.aps
ln -s /dev/full job.aps
status=0
"$dist/bin2aps" job </dev/null >out.txt 2>&1 || status=$?
check "/dev/full as job.aps: failure status" "$(cond [ $status -ne 0 ])"
check "/dev/full as job.aps: still a link" "$(cond [ -L job.aps ])"
rm job.aps
mkfifo job.aps
cat job.aps >fifo.out &
reader=$!
status=0
"$dist/bin2aps" job </dev/null >out.txt 2>&1 || status=$?
wait $reader
check "FIFO as job.aps: status 0" "$(cond [ $status -eq 0 ])"
check "FIFO as job.aps: the text went through it" "$(cond [ -p job.aps -a -s fifo.out ])"

[ $fails -eq 0 ]
