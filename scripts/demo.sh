#!/bin/sh
# The demo: the main job on the bundled host plot file, into OUT_DIR.
#   plot/  tb-vaze converts a copy of demoplot.tbx into a DAD file, writes its
#          spool header and hands it to tb-plot, which draws it on an HP-GL
#          plotter writing to files (hpgl01.out, hpgl02.out: a file a page);
#          with hp2xx installed each page is also drawn as a PNG picture.
#   link/  the host's own road: hostlink on another copy, whose option block
#          asks for the screen preview, here written as PNG pictures.
# Further steps are called at the end, each as STEP DIST_DIR OUT_DIR.
# OUT_DIR is emptied first; the run ends by listing every file in it.
# Usage: scripts/demo.sh DIST_DIR OUT_DIR
set -eu
usage="usage: scripts/demo.sh DIST_DIR OUT_DIR"
dist=$(cd "${1:?$usage}" && pwd)
out_arg=${2:?$usage}
scripts=$(cd "$(dirname "$0")" && pwd)
for f in tb-vaze tb-plot hostlink dadtool demoplot.tbx tb-hpgl.exa; do
    [ -e "$dist/$f" ] || { echo "demo: $dist/$f not found; build first" >&2; exit 2; }
done
mkdir -p "$out_arg"
OUT_DIR=$(cd "$out_arg" && pwd)
# Emptied below: never dist/, anything inside it or anything holding it.
case "$OUT_DIR/" in
    / | "$dist"/* ) echo "demo: $OUT_DIR cannot be the output directory" >&2; exit 2 ;;
esac
case "$dist/" in
    "$OUT_DIR"/*) echo "demo: $OUT_DIR holds $dist and cannot be the output directory" >&2; exit 2 ;;
esac
find "$OUT_DIR" -mindepth 1 -delete
PATH="$dist:$PATH"; export PATH

# Descriptions for the final listing: lines "PATH<TAB>TEXT", PATH relative to
# OUT_DIR. Steps may add theirs to the file named by DEMO_DESCRIPTIONS;
# files without one are described by their kind.
DEMO_DESCRIPTIONS=$(mktemp "${TMPDIR:-/tmp}/tb-demo-files.XXXXXX")
export DEMO_DESCRIPTIONS
trap 'rm -f "$DEMO_DESCRIPTIONS"' EXIT
describe() { printf '%s\t%s\n' "$1" "$2" >>"$DEMO_DESCRIPTIONS"; }

# ---- plot/: batch mode on an HP-GL plotter writing to files ----------------
mkdir "$OUT_DIR/plot"
cd "$OUT_DIR/plot"
cp "$dist/demoplot.tbx" .
printf '1\n2 5 0\n' >tb-plot.cfg                  # plotter 1: HP-GL plotter on "file"
sed 's/^PAGE NOTREADY$/PAGE PENDOWN/' "$dist/tb-hpgl.exa" >tb-hpgl.cfg   # a file per page
describe plot/demoplot.tbx "copy of the bundled host plot file (two pages)"
describe plot/tb-plot.cfg "plotter table: plotter 1 is an HP-GL plotter writing to a file"
describe plot/tb-hpgl.cfg "HP-GL set-up: tb-hpgl.exa with PAGE PENDOWN, one file a page"

echo "Converting and plotting demoplot.tbx on plotter 1 (HP-GL, output to a file) in $OUT_DIR/plot"
if ! tb-vaze batch demoplot.tbx 1 </dev/null; then
    echo "demo: the plot failed" >&2
    exit 1
fi
[ -s hpgl01.out ] || { echo "demo: no hpgl01.out was written" >&2; exit 1; }
describe plot/demoplot.dad "the converted plot file, spool header filled in ($(dadtool dump demoplot.dad | wc -l) records; dadtool dump shows them)"
page=0
for f in hpgl*.out; do
    page=$((page + 1))
    describe "plot/$f" "HP-GL for page $page"
    # 150 dpi and the pens in colour (pen 1 black, 2 red, 3 green, 4 blue, ...).
    if command -v hp2xx >/dev/null 2>&1 &&
        hp2xx -q -m png -d 150 -c 12345671 -f "${f%.out}.png" "$f" >/dev/null 2>&1; then
        describe "plot/${f%.out}.png" "page $page drawn from its HP-GL by hp2xx at 150 dpi"
    fi
done

# ---- link/: the host's road, previewed on the screen as pictures -----------
mkdir "$OUT_DIR/link"
cd "$OUT_DIR/link"
cp "$dist/demoplot.tbx" .
describe link/demoplot.tbx "copy of the host plot file; link mode rewrote its option block as COM lines"
describe link/demoplot.dad "the plot file converted in link mode"
describe link/hostlink.log "what hostlink demoplot printed"
echo "Running hostlink demoplot (link mode, screen preview as pictures) in $OUT_DIR/link"
# Without the preview's help lines, which would cover the title block.
if TB_SCREEN=png TB_SCREEN_HELP=off hostlink demoplot </dev/null >hostlink.log 2>&1 && [ -s screen-001.png ]; then
    for f in screen-*.png; do
        n=${f#screen-}
        describe "link/$f" "screen preview (VGA), picture ${n%.png}: one at each page end"
    done
else
    echo "demo: no screen preview (see $OUT_DIR/link/hostlink.log)"
fi
cd "$OUT_DIR"

# ---- extra steps -------------------------------------------------------------
# One line each, run from OUT_DIR with dist/ on PATH: "$scripts/STEP.sh" "$dist"
# "$OUT_DIR". A step writes below OUT_DIR (a directory of its own is clearest)
# and may describe its files for the listing by appending lines PATH<TAB>TEXT
# (PATH relative to OUT_DIR) to "$DEMO_DESCRIPTIONS"; a step that fails ends
# the demo. Its programs and data go into DEMO_TARGETS in the Makefile.
"$scripts/demo-documents.sh" "$dist" "$OUT_DIR"
printf 'demoplot.pdf\tthe demo host file as a PDF document, a page per plot page (tb-export)\ndemoplot-page1.svg\tits first page as an SVG document (tb-export)\n' >>"$DEMO_DESCRIPTIONS"
"$scripts/specimens.sh" "$dist" "$OUT_DIR/specimens"
for f in "$OUT_DIR"/specimens/specimen-fonts-*.png; do
    n=${f##*-}
    printf 'specimens/%s\tthe fonts of tb-plot.fnt, page %s: the code under each cell\n' "${f##*/}" "${n%.png}" >>"$DEMO_DESCRIPTIONS"
done
printf 'specimens/specimen-symbols.png\tthe 64 symbols of tb-plot.dat with their numbers, circles and arcs\n' >>"$DEMO_DESCRIPTIONS"

# ---- the listing -------------------------------------------------------------
kind() {
    case "$1" in
        *.png) echo "PNG picture" ;;
        *.pdf) echo "PDF document" ;;
        *.svg) echo "SVG picture" ;;
        *.dad) echo "DAD plot file" ;;
        *.txt | *.log) echo "text" ;;
        *) echo "file" ;;
    esac
}
echo
echo "Files written in $OUT_DIR:"
# The names' column is as wide as the longest name.
files=$(cd "$OUT_DIR" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
width=$(printf '%s\n' "$files" | awk '{ if (length($0) > w) w = length($0) } END { print w }')
printf '%s\n' "$files" | while IFS= read -r rel; do
    text=$(awk -F '\t' -v p="$rel" '$1 == p { t = $2 } END { print t }' "$DEMO_DESCRIPTIONS")
    printf '  %-*s  %s\n' "$width" "$rel" "${text:-$(kind "$rel")}"
done
