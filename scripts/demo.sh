#!/bin/sh
# The demo: the main job on the bundled host plot file. In a scratch directory
# with one HP-GL plotter writing to a file, tb-vaze converts demoplot.tbx into
# a DAD file, writes its spool header and hands it to tb-plot, which draws it
# into hpgl01.out (and hpgl02.out, one file per page). With hp2xx installed
# each page is also drawn as a PNG picture. Then the host's own road: hostlink
# on the file as shipped, whose option block asks for the screen preview,
# here written as PNG pictures. Usage: scripts/demo.sh DIST_DIR
set -eu
dist=$(cd "${1:?usage: scripts/demo.sh DIST_DIR}" && pwd)
for f in tb-vaze tb-plot hostlink dadtool demoplot.tbx tb-hpgl.exa; do
    [ -e "$dist/$f" ] || { echo "demo: $dist/$f not found; build first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tb-demo.XXXXXX")
cd "$work"
cp "$dist/demoplot.tbx" .
printf '1\n2 5 0\n' >tb-plot.cfg                  # plotter 1: HP-GL plotter on "file"
sed 's/^PAGE NOTREADY$/PAGE PENDOWN/' "$dist/tb-hpgl.exa" >tb-hpgl.cfg   # a file per page
PATH="$dist:$PATH"; export PATH

echo "Converting and plotting demoplot.tbx on plotter 1 (HP-GL, output to a file) in $work"
if ! tb-vaze batch demoplot.tbx 1 </dev/null; then
    echo "demo: the plot failed" >&2
    exit 1
fi
[ -s hpgl01.out ] || { echo "demo: no hpgl01.out was written" >&2; exit 1; }

echo
echo "Plot file:     $work/demoplot.dad ($(dadtool dump demoplot.dad | wc -l) records; dadtool dump shows them)"
for f in hpgl*.out; do
    line="HP-GL output:  $work/$f ($(wc -c <"$f") bytes)"
    # 150 dpi and the pens in colour (pen 1 black, 2 red, 3 green, 4 blue, ...).
    if command -v hp2xx >/dev/null 2>&1 &&
        hp2xx -q -m png -d 150 -c 12345671 -f "${f%.out}.png" "$f" >/dev/null 2>&1; then
        line="$line, drawn as $work/${f%.out}.png"
    fi
    echo "$line"
done

# The host's road on a copy in a directory of its own: hostlink, link mode
# taking the option block, and the screen preview of every page as a picture.
mkdir screen
cp "$dist/demoplot.tbx" screen/
if (cd screen && TB_SCREEN=png hostlink demoplot </dev/null >hostlink.log 2>&1) &&
    [ -s screen/screen-001.png ]; then
    for f in screen/screen-*.png; do echo "Screen:        $work/$f"; done
else
    echo "demo: no screen preview (see $work/screen/hostlink.log)"
fi

# Documents: the demo host file as demo-out/demoplot.pdf and one SVG page (scripts/demo-documents.sh).
(cd "$OLDPWD" && "$(dirname "$0")/demo-documents.sh" "$dist" demo-out)
