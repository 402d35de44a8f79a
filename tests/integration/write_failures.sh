#!/bin/sh
# Every writing program with its output on a full file system: a failure
# status, a message naming the file, the previous output exactly as it was
# and no temporary file left. The file system is a small tmpfs in a private
# mount namespace where one can be made; elsewhere files are limited in size
# (RLIMIT_FSIZE, the signal ignored so that writes fail). Outputs that are
# devices (copies of the null and full devices) are written into and their
# errors reported.
set -eu
dist=${TB_DIST:?}
name=write-failures
. "${TB_SOURCE:?}/tests/support/checks.sh"

# Inputs made on a file system with room.
printf '1\n2 5 0\n' >tb-plot.hp
printf '1\n3 5 1\n' >tb-plot.cc
printf '1\n5 5 0\n' >tb-plot.ras
printf 'P1-P2 0 0 10000 7000\nEND\n' >tb-hpgl.cfg
line_plot 20 >job.txt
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
# Devices named as outputs are copies made with mknod on a tmpfs of the
# namespace's own (never the machine's nodes, which a fault could replace);
# where nodes cannot be made (no privilege) those cases are skipped.
devs=$work/devs
mkdir "$devs"
if [ -n "$namespace" ]; then
    echo "full file system: a 256 KB tmpfs in a private mount namespace"
    export dist inputs full devs
    $namespace sh -c '
        mount -t tmpfs -o size=256k tmpfs "$full" || exit 3
        name=write-failures-ns
        . "$TB_SOURCE/tests/support/checks.sh"
        . "$TB_SOURCE/tests/support/full_disk_cases.sh"
        cases
        if mount -t tmpfs -o size=64k tmpfs "$devs" && mknod "$devs/null" c 1 3 && mknod "$devs/full" c 1 7 &&
            echo x >"$devs/null"; then
            device_cases
        else
            echo "device nodes cannot be made here: the device cases are skipped"
        fi
        [ $fails -eq 0 ]' || fails=$((fails + 1))
else
    echo "full file system: files limited to 0 bytes (RLIMIT_FSIZE)"
    trap '' XFSZ
    limited=yes
    . "$TB_SOURCE/tests/support/full_disk_cases.sh"
    cases
    echo "no mount namespace: the device cases are skipped"
fi

# A FIFO as an output is written into, never replaced, also when its reader
# comes only later; a FIFO where a DAD file is to be read back is refused
# before anything is deleted.
cd "$inputs"
rm -f job.aps
mkfifo job.aps
{ sleep 0.2; cat job.aps >fifo.out; } &
reader=$!
status=0
timeout 10 "$dist/bin2aps" job </dev/null >out.txt 2>&1 || status=$?
wait $reader
check "FIFO as job.aps: status 0" "$(cond [ $status -eq 0 ])"
check "FIFO as job.aps: the text went through it to a reader that came later" "$(cond [ -p job.aps -a -s fifo.out ])"
rm job.aps
mkdir aps
"$dist/bin2aps" job >/dev/null
mv job.aps aps/
mkfifo aps/job.dad
status=0
timeout 10 "$dist/tb-plot" aps/job.aps </dev/null >out.txt 2>&1 || status=$?
check "FIFO as the DAD file of tb-plot job.aps: status 2" "$(cond [ $status -eq 2 ])"
check "FIFO as the DAD file of tb-plot job.aps: named" "$(cond grep -q 'aps/job.dad is not a regular file' out.txt)"
check "FIFO as the DAD file of tb-plot job.aps: the APS file kept" "$(cond [ -s aps/job.aps -a -p aps/job.dad ])"

[ $fails -eq 0 ]
