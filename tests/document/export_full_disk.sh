#!/bin/sh
# tb-export on a full file system (a small tmpfs in a private mount
# namespace): every format, a small document (its bytes reach the disk only
# when it is closed) and a large one, each over an earlier document of the
# same name. Status 2, a message naming the file and the reason, the earlier
# document exactly as it was and nothing else left. Skipped (77) where no
# mount namespace can be made.
set -eu
dist=${TB_DIST:?}
name=export-full-disk
. "${TB_SOURCE:?}/tests/support/checks.sh"

if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
    namespace="unshare --mount"
elif unshare --mount --map-root-user true 2>/dev/null; then
    namespace="unshare --mount --map-root-user"
else
    echo "no private mount namespace: skipped"
    exit 77
fi

# A small plot and a large one, made where there is room.
{
    echo "1000 23 0 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
    echo "17 1 1"
    echo "21 2 2000 1000"
    echo "1 4 0 0 2000 1000"
    echo "29 1 1"
} >small.txt
"$dist/dadtool" asm small.txt small.dad
awk 'BEGIN {
    print "1000 23 0 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"; print "17 1 1"; print "21 2 2000 1000"
    for (i = 0; i < 40000; i++) { print "11 1 " (i % 8 + 1); print "1 4 " (i % 2000) " 0 " (1999 - i % 2000) " 999" }
    print "29 1 1" }' >large.txt
"$dist/dadtool" asm large.txt large.dad
mkdir full
outer=$work
export dist outer
$namespace sh -c '
    set -eu
    mount -t tmpfs -o size=256k tmpfs "$outer/full" || exit 3
    name=export-full-disk-ns
    . "$TB_SOURCE/tests/support/checks.sh"
    cd "$outer/full"
    for plot in small large; do
        for format in pdf svg png; do
            what="$plot $format"
            echo earlier >"out.$format"
            head -c 1000000 /dev/zero >filler 2>/dev/null || true
            status=0
            { "$dist/tb-export" "$outer/$plot.dad" --pages 1 -o "out.$format" </dev/null 2>&1 || status=$?; \
              echo $status >"$outer/status"; } | cat >"$outer/out.txt"
            check "$what: status 2" "$(cond [ "$(cat "$outer/status")" = 2 ])"
            check "$what: the message names the file and the reason" \
                "$(cond grep -q "tb-export: cannot write out.$format: No space left on device" "$outer/out.txt")"
            grep -q "cannot write out.$format" "$outer/out.txt" || sed "s/^/  /" "$outer/out.txt"
            check "$what: the earlier document as it was" "$(cond [ "$(cat "out.$format")" = earlier ])"
            rm -f filler "out.$format"
            check "$what: nothing else left" "$(cond [ -z "$(ls -A)" ])"
        done
    done
    [ $fails -eq 0 ]' || fails=$((fails + 1))
[ $fails -eq 0 ]
