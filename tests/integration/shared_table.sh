#!/bin/sh
# Two tb-rude sessions storing into one TB-PLOT.CFG at once: every store
# that says "New parameters saved" is in the file afterwards, and one that
# cannot be made fails with status 2 and a message naming the file. A table
# that is a FIFO or a directory is refused at once.
set -eu
dist=${TB_DIST:?}
name=shared-table
. "${TB_SOURCE:?}/tests/support/checks.sh"
races=60

# session ANSWER OUT: adds plotter type ANSWER (2: "1 -1 0", 1: "0 -1 0")
# and stores after a pause, so that both sessions have read the table.
session() {
    { printf 'ADD\n%s\n' "$1"; sleep 0.1; printf 'END\n'; } |
        PATH=/nonexistent "$dist/tb-rude" >"$2" 2>&1 && echo 0 >"$2.status" || echo $? >"$2.status"
}
lost=0 refused=0 wrong=0 i=0
while [ $i -lt $races ]; do
    printf '1\n0 -1 2\n' >tb-plot.cfg
    session 2 a.out &
    first=$!
    session 1 b.out &
    second=$!
    wait $first $second
    for who in a b; do
        case $who in a) line='1 -1 0' ;; b) line='0 -1 0' ;; esac
        if grep -q 'New parameters saved' $who.out; then
            [ "$(cat $who.out.status)" = 0 ] || wrong=$((wrong + 1))
            grep -q -x -e "$line" tb-plot.cfg || lost=$((lost + 1))
        else
            refused=$((refused + 1))
            [ "$(cat $who.out.status)" = 2 ] || wrong=$((wrong + 1))
            grep -q 'tb-plot.cfg was changed by another program' $who.out || wrong=$((wrong + 1))
        fi
    done
    i=$((i + 1))
done
echo "$races races: $refused stores refused"
check "no store reported as saved is lost" "$(cond [ $lost -eq 0 ])"
check "a refused store fails with status 2 naming the file" "$(cond [ $wrong -eq 0 ])"
check "the races were real (some store was refused)" "$(cond [ $refused -gt 0 ])"
check "nothing left beside the table" "$(cond [ -z "$(ls -A | grep '^\.' || true)" ])"

for kind in fifo directory; do
    rm -rf tb-plot.cfg
    if [ $kind = fifo ]; then mkfifo tb-plot.cfg; else mkdir tb-plot.cfg; fi
    status=0
    printf 'ADD\n2\nEND\n' | timeout 10 "$dist/tb-rude" >out.txt 2>&1 || status=$?
    check "tb-plot.cfg a $kind: tb-rude ends with status 2" "$(cond [ $status -eq 2 ])"
    check "tb-plot.cfg a $kind: the message names it" \
        "$(cond grep -q 'TB-PLOT.CFG cannot be read from tb-plot.cfg' out.txt)"
    check "tb-plot.cfg a $kind: still there" "$(cond [ -p tb-plot.cfg -o -d tb-plot.cfg ])"
done

[ $fails -eq 0 ]
