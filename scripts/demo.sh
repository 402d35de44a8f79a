#!/bin/sh
# The demo: the bundled sample plot (data/demo.txt) assembled with dadtool,
# shown record by record, and plotted by tb-plot into hpgl01.out through an
# HP-GL plotter on "file". Usage: scripts/demo.sh DIST_DIR
set -eu
dist=${1:?usage: scripts/demo.sh DIST_DIR}
top=$(cd "$(dirname "$0")/.." && pwd)
dadtool="$dist/dadtool"
[ -x "$dadtool" ] || { echo "demo: $dadtool not found; build first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tb-demo.XXXXXX")
"$dadtool" asm "$top/data/demo.txt" "$work/demo.dad"
"$dadtool" dump "$work/demo.dad" >"$work/demo.dump"
cat "$work/demo.dump"
records=$(wc -l <"$work/demo.dump")
pages=$(grep -c '^17 ' "$work/demo.dump" || true)
bytes=$(wc -c <"$work/demo.dad")
echo
echo "Demo plot: $work/demo.dad ($bytes bytes, $records records, $pages pages)"
echo "Record dump: $work/demo.dump"
echo "The same plot is installed as $dist/demo.dad."

# Plot it: a TB-PLOT.CFG of one HP-GL plotter writing to a file, and a spool
# header naming that plotter (the bundled file leaves the header to tb-vaze).
dist=$(cd "$dist" && pwd)
dadtool="$dist/dadtool"
tbplot="$dist/tb-plot"
if [ -x "$tbplot" ]; then
    cd "$work"
    printf '1\n2 5 0\n' >tb-plot.cfg
    # Installation data comes from DIST_DIR (on PATH); what is not there yet
    # is made here.
    [ -e "$dist/tb-hpgl.cfg" ] || printf 'PENS 8\nP1-P2 0 0 16640 10720\nEND\n' >tb-hpgl.cfg
    [ -e "$dist/tb-plot.lib" ] || { printf '31 6 100 40 1 1 1 1\n29 1 1\n' >lib.txt; "$dadtool" asm lib.txt tb-plot.lib; }
    sed '1s/^1000 23 0 /1000 23 1 /' demo.dump >job.txt
    "$dadtool" asm job.txt hpgl-demo.dad
    if PATH="$dist:$PATH" "$tbplot" hpgl-demo.dad </dev/null; then
        echo "Plotted by tb-plot on an HP-GL plotter: $work/hpgl01.out ($(wc -c <hpgl01.out) bytes)"
        for f in hpgl*.out; do
            [ "$f" = hpgl01.out ] || echo "  next page: $work/$f"
        done
    else
        echo "tb-plot could not plot the demo (status $?)" >&2
        exit 1
    fi
fi
