#!/bin/sh
# cmake --install into a scratch prefix: programs in bin, data files in
# share/tb-plot, man pages in share/man; then a plot from an unrelated
# directory with only PREFIX/bin (and the system's) on PATH, the fonts,
# symbols and library found beside the installed programs.
set -eu
dist=${TB_DIST:?}
name=install-prefix
. "${TB_SOURCE:?}/tests/support/checks.sh"

prefix=$work/prefix
cmake --install "$(dirname "$dist")" --prefix "$prefix" >install.log
programs=$(cat "$(dirname "$dist")/programs.txt")

missing=
for p in $programs; do [ -x "$prefix/bin/$p" ] || missing="$missing $p"; done
check "every program is in bin:$missing" "$(cond [ -z "$missing" ])"
check "only programs are in bin" "$(cond [ "$(ls "$prefix/bin" | sort)" = "$(printf '%s\n' $programs | sort)" ])"
for f in tb-plot.fnt tb-plot.nor tb-plot.dat tb-plot.lib tb-plot.882 tb-hpgl.exa demoplot.tbx; do
    check "data file $f is in share/tb-plot" "$(cond [ -s "$prefix/share/tb-plot/$f" ])"
done
check "the default plotter table is installed" \
    "$(cond [ "$(cat "$prefix/share/tb-plot/tb-plot.cfg")" = "$(printf '2\n0 -1 0\n6 5 0')" ])"
check "no program is among the data" "$(cond [ ! -e "$prefix/share/tb-plot/tb-plot" ])"
check "man pages are in share/man, gzipped" \
    "$(cond gzip -t "$prefix/share/man/man1/tb-plot.1.gz" "$prefix/share/man/man5/tb-plot.5.gz")"

# The print server's part in CUPS's layout below the prefix: the filter as
# a link to the program in bin, which finds its data files from there.
check "the CUPS filter is a link in lib/cups/filter to bin/tb-cupsfilter" \
    "$(cond [ -L "$prefix/lib/cups/filter/tb-cupsfilter" ] && [ "$(readlink "$prefix/lib/cups/filter/tb-cupsfilter")" = ../../../bin/tb-cupsfilter ])"
check "the plot file types are in share/cups/mime" \
    "$(cond [ -s "$prefix/share/cups/mime/tb-plot.types" -a -s "$prefix/share/cups/mime/tb-plot.convs" ])"
env -i PATH=/usr/bin:/bin "$prefix/lib/cups/filter/tb-cupsfilter" 1 user title 1 "" "$dist/demo.dad" \
    >filter.pdf 2>filter.log || true
check "the installed filter draws a plot file with the installed data files" \
    "$(cond [ "$(head -c 5 filter.pdf)" = "%PDF-" ])"

# A user's directory elsewhere, with a plotter table and device set-up of its own.
mkdir -p elsewhere && cd elsewhere
cp "$prefix/share/tb-plot/demoplot.tbx" .
printf '1\n2 5 0\n' >tb-plot.cfg
cp "$prefix/share/tb-plot/tb-hpgl.exa" tb-hpgl.cfg
run() { env -i HOME="$work" PATH="$prefix/bin:/usr/bin:/bin" "$@" </dev/null; }
status=0
run tb-vaze batch demoplot.tbx 1 >plot.log 2>&1 || status=$?
check "installed batch plot exits 0" "$(cond [ $status -eq 0 ])"
# The same plot made with dist/ on PATH is the reference.
mkdir ../reference
cp demoplot.tbx tb-plot.cfg tb-hpgl.cfg ../reference/
(cd ../reference && env -i HOME="$work" PATH="$dist:/usr/bin:/bin" tb-vaze batch demoplot.tbx 1 </dev/null >plot.log 2>&1)
check "installed batch plot draws what dist/ draws" "$(cond cmp -s hpgl01.out ../reference/hpgl01.out)"
check "the plot is not empty" "$(cond [ "$(wc -c <hpgl01.out)" -gt 10000 ])"

# Out of the box, with no TB-PLOT.CFG of one's own: the default table's
# plotter 2 writes plot.pdf, and a DAD file with an empty spool header goes
# to the screen preview.
mkdir "$work/fresh" && cd "$work/fresh"
cp "$prefix/share/tb-plot/demoplot.tbx" plan.tbx
status=0
run tb-vaze batch plan.tbx 2 >plot.log 2>&1 || status=$?
check "default table: plotter 2 exits 0" "$(cond [ $status -eq 0 ])"
check "default table: plotter 2 writes plot.pdf" "$(cond [ "$(head -c 5 plot.pdf)" = "%PDF-" ])"
check "default table: found in share/tb-plot" \
    "$(cond grep -q "^tb-plot: plotter table $prefix/share/tb-plot/tb-plot.cfg" plot.log)"
status=0
cp "$prefix/share/tb-plot/demo.dad" .
run env TB_SCREEN=png tb-plot demo.dad >screen.log 2>&1 || status=$?
check "default table: the preview plots" "$(cond [ $status -eq 0 -a -s screen-001.png ])"

# tb-rude does not edit the installation's table: with none of one's own it
# offers to make one here.
status=0
printf 'y\n\nEND\n' | env -i HOME="$work" PATH="$prefix/bin:/usr/bin:/bin" tb-rude >rude.log 2>&1 || status=$?
check "tb-rude makes a table of one's own" "$(cond [ $status -eq 0 -a -s tb-plot.cfg ])"
check "tb-rude leaves the default table alone" \
    "$(cond [ "$(cat "$prefix/share/tb-plot/tb-plot.cfg")" = "$(printf '2\n0 -1 0\n6 5 0')" ])"

# The data files beside the installed program, started by its full path
# with a clean PATH, are found past decoys of their names in the current
# directory that are no files to read: a directory and a FIFO.
mkdir "$work/decoys" && cd "$work/decoys"
cp "$prefix/share/tb-plot/demo.dad" .
mkdir tb-plot.fnt
mkfifo tb-plot.dat tb-plot.lib
status=0
env -i HOME="$work" PATH=/usr/bin:/bin TB_SCREEN=png timeout 20 "$prefix/bin/tb-plot" demo.dad </dev/null \
    >decoy.log 2>&1 || status=$?
check "decoys passed over: the plot exits 0" "$(cond [ $status -eq 0 -a -s screen-001.png ])"
cd "$work/elsewhere"

# The installed tb-setup installs from the prefix: programs from bin, data
# files from share/tb-plot.
mkdir "$work/drive"
printf 'c TB-PLOT y y n n n\n' | env -i HOME="$work" TB_DRIVE_C="$work/drive" PATH=/usr/bin:/bin \
    "$prefix/bin/tb-setup" >setup.log 2>&1 || true
check "installed tb-setup copies the programs" "$(cond [ -x "$work/drive/TB-PLOT/tb-plot" ])"
check "installed tb-setup copies the data files" "$(cond cmp -s "$work/drive/TB-PLOT/tb-plot.fnt" "$prefix/share/tb-plot/tb-plot.fnt")"
check "installed tb-setup completes" "$(cond grep -q 'installation is now complete' setup.log)"

# The same programs without the installed data directory beside them: the
# data files are not found (each read when the plot first needs it: here
# the font, at the first text), so the lookup above is what found them.
mkdir "$work/bare" && cp -R "$prefix/bin" "$work/bare/bin"
env -i HOME="$work" PATH="$work/bare/bin:/usr/bin:/bin" tb-plot demoplot.dad </dev/null >bare.log 2>&1 || true
check "without share/tb-plot the font is missing" "$(cond grep -q '^Failed to open font data file tb-plot.fnt$' bare.log)"
[ $fails -eq 0 ]
