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
    # The raster driver's work files fill the disk before its output is
    # opened: the message says where they are and why they failed.
    cp "$inputs/tb-plot.ras" tb-plot.cfg
    rm -f filler
    echo earlier >raster.out
    fill
    { status=0; run_ "$dist/tb-plot" job.dad </dev/null 2>&1 || status=$?; echo $status >"$inputs/status"; } |
        cat >"$inputs/out.txt"
    rm -f filler
    check "tb-plot raster: failure status" "$(cond [ "$(cat "$inputs/status")" -ne 0 ])"
    check "tb-plot raster: raster.out as it was" "$(cond [ "$(cat raster.out)" = earlier ])"
    check "tb-plot raster: the work files' directory and the reason" \
        "$(cond grep -q "^tb-plot: cannot write the work file vector.dat in $full: ." "$inputs/out.txt")"
    check "tb-plot raster: a reason that is one" "$(cond lacks ': Success' "$inputs/out.txt")"
    grep -q "^tb-plot: cannot write the work file" "$inputs/out.txt" || sed 's/^/  /' "$inputs/out.txt"
    rm raster.out
    case_ "aps2bin" job.dad nonzero "$dist/aps2bin" job.aps
    cp "$inputs/tb-plot.hp" tb-plot.cfg
    case_ "tb-plot job.aps" job.dad nonzero "$dist/tb-plot" job.aps
    check "tb-plot job.aps: job.aps kept" "$(cond cmp -s job.aps "$inputs/job.aps")"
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


# Run after cases, in the namespace, with $devs holding the device nodes
# null and full: outputs that are devices are written into, never replaced,
# and their errors end the run; a trace (TB_TRACE) on the full file system
# while the plot goes to the null device.
device_cases() {
    mkdir "$inputs/dev-run"
    cd "$inputs/dev-run"
    cp "$inputs/tb-hpgl.cfg" "$inputs/job.dad" "$inputs/job.txt" "$inputs/demoplot.tbx" .
    cp "$inputs/tb-plot.hp" tb-plot.cfg
    ln -s "$devs/full" hpgl01.out
    status=0
    "$dist/tb-plot" job.dad </dev/null >out.txt 2>&1 || status=$?
    check "full device as hpgl01.out: status 2" "$(cond [ $status -eq 2 ])"
    check "full device as hpgl01.out: named with the reason" \
        "$(cond grep -q 'tb-plot: cannot write hpgl01.out: No space left on device' out.txt)"
    check "full device as hpgl01.out: still a link to the device" "$(cond [ -L hpgl01.out -a -c "$devs/full" ])"
    rm hpgl01.out
    ln -s "$devs/null" hpgl01.out
    status=0
    "$dist/tb-plot" job.dad </dev/null >out.txt 2>&1 || status=$?
    check "null device as hpgl01.out: status 0" "$(cond [ $status -eq 0 ])"
    check "null device as hpgl01.out: still a link" "$(cond [ -L hpgl01.out -a -c "$devs/null" ])"
    rm hpgl01.out
    ln -s "$devs/null" null.dad
    status=0
    "$dist/zavi2dad" demoplot.tbx null.dad </dev/null >out.txt 2>&1 || status=$?
    check "null device as zavi2dad's output: status 0" "$(cond [ $status -eq 0 ])"
    check "null device as zavi2dad's output: still a link to the device" "$(cond [ -L null.dad -a -c "$devs/null" ])"
    status=0
    "$dist/dadtool" asm job.txt "$devs/full" </dev/null >out.txt 2>&1 || status=$?
    check "dadtool asm into the full device: failure status" "$(cond [ $status -ne 0 ])"
    check "dadtool asm into the full device: named with the reason" \
        "$(cond grep -q "$devs/full: No space left on device" out.txt)"
    check "dadtool asm into the full device: still the device" "$(cond [ -c "$devs/full" ])"
    ln -s "$devs/full" job.aps
    status=0
    "$dist/bin2aps" job </dev/null >out.txt 2>&1 || status=$?
    check "full device as job.aps: failure status" "$(cond [ $status -ne 0 ])"
    check "full device as job.aps: still a link" "$(cond [ -L job.aps -a -c "$devs/full" ])"
    rm job.aps

    # The trace is the only file tb-plot writes on the full file system.
    cd "$full"
    printf '1\n2 0 0\n' >tb-plot.cfg
    case_ "TB_TRACE" trace.txt nonzero env TB_TRACE=trace.txt TB_LPT1="$devs/null" "$dist/tb-plot" job.dad
    rm -f tb-plot.cfg
    cd "$inputs"
}
