# Sourced by tests/integration/write_failures.sh (with checks.sh): the
# writing programs run in $full, a file system full to the last block, with
# $dist the programs and $inputs the prepared inputs. With $limited set
# the file system has room and every program runs with files limited to 0
# bytes instead.
# Runs in $full, full to the last block: each case puts its earlier output
# there first, fills the file system and runs the program.
lacks() { ! grep -q "$@"; }
cases() {
    cd "$full"
    if [ -n "${limited:-}" ]; then
        fill() { :; }
        run_() { (ulimit -f 0 && exec "$@"); }
    else
        fill() { head -c 100000000 /dev/zero >filler 2>/dev/null || true; }
        run_() { "$@"; }
    fi
    # case WHAT FILE STATUS_WANTED COMMAND...: STATUS_WANTED is "nonzero" or
    # "any"; FILE holds "earlier" before and must afterwards.
    case_() {
        what=$1 file=$2 want=$3
        shift 3
        rm -f filler
        echo earlier >"$file"
        fill
        # The messages go through a pipe to where there is room.
        { status=0; run_ "$@" </dev/null 2>&1 || status=$?; echo $status >"$inputs/status"; } | cat >"$inputs/out.txt"
        status=$(cat "$inputs/status")
        [ "$want" = any ] || check "$what: failure status" "$(cond [ $status -ne 0 ])"
        check "$what: $file as it was" "$(cond [ "$(cat "$file")" = earlier ])"
        check "$what: the message names $file" "$(cond grep -qi "$(basename "$file")" "$inputs/out.txt")"
        grep -qi "$(basename "$file")" "$inputs/out.txt" || sed 's/^/  /' "$inputs/out.txt"
        check "$what: a reason that is one" "$(cond lacks ': Success' "$inputs/out.txt")"
        rm -f filler "$file"
        left=$(ls -A | grep -v -x -e 'tb-plot.cfg' -e 'tb-hpgl.cfg' -e 'job.dad' -e 'job.aps' -e 'job.txt' \
            -e 'demoplot.tbx' || true)
        check "$what: nothing else left" "$(cond [ -z "$left" ])"
        [ -z "$left" ] || { echo "  left: $left"; rm -rf $left; }
    }
    cp "$inputs/tb-hpgl.cfg" "$inputs/job.dad" "$inputs/job.aps" "$inputs/job.txt" "$inputs/demoplot.tbx" .

    cp "$inputs/tb-plot.hp" tb-plot.cfg
    case_ "tb-plot HP-GL" hpgl01.out nonzero "$dist/tb-plot" job.dad
    cp "$inputs/tb-plot.cc" tb-plot.cfg
    case_ "tb-plot CalComp" calcomp.out nonzero "$dist/tb-plot" job.dad
    case_ "aps2bin" job.dad nonzero "$dist/aps2bin" job.aps
    cp "$inputs/job.dad" .
    case_ "bin2aps" job.aps nonzero "$dist/bin2aps" job
    cp "$inputs/job.aps" .
    case_ "dadtool asm" out.dad nonzero "$dist/dadtool" asm job.txt out.dad
    case_ "zavi2dad" demo.dad nonzero "$dist/zavi2dad" demoplot.tbx demo.dad
    cp "$inputs/tb-plot.hp" tb-plot.cfg
    case_ "tb-vaze batch" demoplot.dad nonzero "$dist/tb-vaze" batch demoplot.tbx 1
    rm -f tb-plot.cfg
    cp "$inputs/tb-rude.cfg" tb-plot.cfg
    rude() { printf 'ADD\n2\nEND\n' | PATH=/nonexistent run_ "$dist/tb-rude"; }
    # TB-PLOT.CFG is the file tb-rude stores: "earlier" cannot be read as a
    # table, so a copy of a real one is checked instead.
    rm -f filler
    fill
    { status=0; rude 2>&1 || status=$?; echo $status >"$inputs/status"; } | cat >"$inputs/out.txt"
    status=$(cat "$inputs/status")
    check "tb-rude store: failure status" "$(cond [ $status -ne 0 ])"
    check "tb-rude store: TB-PLOT.CFG as it was" "$(cond cmp -s tb-plot.cfg "$inputs/tb-rude.cfg")"
    check "tb-rude store: the message names the file" "$(cond grep -qi 'tb-plot.cfg' "$inputs/out.txt")"
    rm -f filler
    check "tb-rude store: nothing left" "$(cond [ -z "$(ls -A | grep '^\.' || true)" ])"
    cd "$inputs"
}

